#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Re-renders every committed PNG from its SVG source.  Run it after changing
# the artwork and commit the SVGs and PNGs together.  Needs rsvg-convert
# (Debian package librsvg2-bin); nothing in the build calls this script.
set -euo pipefail
cd "$(dirname "$0")/icons"

render() { # render SOURCE WIDTH HEIGHT OUTPUT
    mkdir -p "$(dirname "$4")"
    rsvg-convert --width "$2" --height "$3" --keep-aspect-ratio "$1" --output "$4"
}

# Program icon in the freedesktop sizes.  16 x 16 has a drawing of its own,
# simplified so it stays sharp; every other size scales the main drawing.
for size in 16 22 24 32 48 64 128 256; do
    source=quelmar-editor.svg
    [[ $size == 16 ]] && source=quelmar-editor-16.svg
    render "$source" "$size" "$size" "hicolor/${size}x${size}/apps/quelmar-editor.png"
done

# The About window's tall picture (33 x 49 pixels, plus a double-density copy).
render quelmar-about.svg 33 49 quelmar-about.png
render quelmar-about.svg 66 98 quelmar-about@2x.png

# The About window's own icon.
render info.svg 32 32 info-32.png
render info-16.svg 16 16 info-16.png
