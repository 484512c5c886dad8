#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches the real Snes9x for the emulator tests, once per build folder: the
# Snes9x libretro core in RetroArch, compiled to WebAssembly, from the npm
# package @emulatorjs/core-snes9x, whose .data file is a 7-Zip archive.
# Debian packages no Snes9x. The package is pinned by version and checksum.
# Usage: fetch_snes9x_core.sh DEST (exit 77, a skip, when a tool is missing)
set -euo pipefail
dest=$1
version=4.2.3
sha256=0b8481c27fb929693e3c8fa3aa8773c173fa9e220c5a5b84bec234cf451a765b

if [[ -f $dest/snes9x_libretro.js && -f $dest/snes9x_libretro.wasm ]]; then
    exit 0
fi
for tool in node npm 7zz; do
    if ! command -v "$tool" > /dev/null; then
        echo "Snes9x tests skipped: $tool is not installed (./test installs it from scripts/packages/test.txt)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A cache of its own: the user's npm cache stays as it was.
(cd "$work" && npm_config_cache="$work/npm-cache" npm pack --silent "@emulatorjs/core-snes9x@$version" > /dev/null)
tarball=$work/emulatorjs-core-snes9x-$version.tgz
echo "$sha256  $tarball" | sha256sum --check --quiet
tar -xzf "$tarball" -C "$work" package/snes9x-wasm.data
7zz x -y -o"$work/core" "$work/package/snes9x-wasm.data" > /dev/null
# Whole or not at all: the folder appears in one rename.
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$work/core" "$dest"
