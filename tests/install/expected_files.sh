# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the install checks: what an install must put under its prefix.
# Usage: source expected_files.sh; expected_files SOURCE_DIR BINDIR DATADIR

# Prints the relative paths, sorted. The icons are whatever the artwork
# folder holds, the same set the build installs.
expected_files() {
    local source_dir=$1 bindir=$2 datadir=$3
    local icons=$source_dir/assets/icons
    {
        echo "$bindir/quelmar-editor"
        echo "$bindir/quelmar-state"
        echo "$datadir/applications/quelmar-editor.desktop"
        echo "$datadir/bash-completion/completions/quelmar-state"
        echo "$datadir/doc/quelmar-editor/changelog.gz"
        echo "$datadir/doc/quelmar-editor/copyright"
        echo "$datadir/man/man1/quelmar-editor.1.gz"
        echo "$datadir/man/man1/quelmar-state.1.gz"
        echo "$datadir/metainfo/example.quelmar_editors.quelmar_editor.metainfo.xml"
        echo "$datadir/mime/packages/quelmar-editor.xml"
        local png
        for png in "$icons"/hicolor/*/apps/quelmar-editor.png; do
            [[ -e $png ]] && echo "$datadir/icons/${png#"$icons"/}"
        done
        [[ -e $icons/quelmar-editor.svg ]] && echo "$datadir/icons/hicolor/scalable/apps/quelmar-editor.svg"
    } | LC_ALL=C sort
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing tool: $tool (see scripts/packages/test.txt)" >&2; exit 1; }
    done
}
