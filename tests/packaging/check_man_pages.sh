#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The manual pages render without a single groff warning, name the project's
# version, and document every command and option the programs' --help lists
# (quelmar-state's also in docs/cli.md), so that a new option cannot ship
# undocumented.
# Usage: check_man_pages.sh SOURCE_DIR VERSION QUELMAR_STATE QUELMAR_EDITOR
set -euo pipefail
source_dir=$1 version=$2 state_tool=$3 editor=$4
command -v groff >/dev/null || { echo "missing tool: groff (see scripts/packages/test.txt)" >&2; exit 1; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The page as plain text on long lines, without hyphenation, so that every
# option stands whole on one line.
rendered() {
    groff -man -Tascii -rLL=250n -rHY=0 -P-cbou "$1" 2>/dev/null
}

# The options a --help text names: words that begin with "-" and a letter.
options_in() {
    grep -oE '(^|[][ |,])--?[a-z][a-z-]*' | sed 's/^[][ |,]//' | LC_ALL=C sort -u
}

has_word() { # TEXT WORD: WORD stands in TEXT as a word of its own
    grep -qE -- "(^|[^a-z-])$2([^a-z-]|\$)" <<<"$1"
}

check_page() {
    local program=$1 help=$2 page=$source_dir/docs/man/$1.1
    [[ -r $page ]] || { fail "$page is missing"; return; }
    local device warnings
    for device in ps utf8; do
        warnings=$(groff -man -ww -z -T"$device" "$page" 2>&1) || fail "$program.1: groff -T$device failed"
        [[ -z $warnings ]] || fail "$program.1 renders with warnings (-T$device):"$'\n'"$warnings"
    done
    grep -q "^\.TH .* \"$program $version\"" "$page" || fail "$program.1 does not name version $version in .TH"

    local text option
    text=$(rendered "$page")
    while read -r option; do
        has_word "$text" "$option" || fail "$program --help lists $option, $program.1 does not"
    done < <(options_in <<<"$help")
}

state_help=$("$state_tool" --help)
check_page quelmar-state "$state_help"
# Each command of the usage lines has its own line in the page's synopsis.
state_text=$(rendered "$source_dir/docs/man/quelmar-state.1")
cli_doc=$(<"$source_dir/docs/cli.md")
while read -r command; do
    grep -qE "^ *quelmar-state $command( |\$)" <<<"$state_text" || fail "quelmar-state.1 has no synopsis of $command"
    grep -qF "quelmar-state $command" <<<"$cli_doc" || fail "docs/cli.md does not show quelmar-state $command"
done < <(grep -oE '^(Usage:)? +quelmar-state [a-z]+' <<<"$state_help" | awk '{print $NF}')
while read -r option; do
    has_word "$cli_doc" "$option" || fail "quelmar-state --help lists $option, docs/cli.md does not"
done < <(options_in <<<"$state_help")

# The editor's help needs no window, but Qt wants a platform to start. Only
# the text matters here; how the editor exits is the editor tests' business
# (under the sanitizers, Qt's own leaks at exit may change the status).
editor_help=$(QT_QPA_PLATFORM=offscreen "$editor" --help 2>/dev/null) || true
[[ -n $editor_help ]] || fail "quelmar-editor --help printed nothing"
check_page quelmar-editor "$editor_help"

((failures == 0)) || exit 1
echo "manual pages: no warnings, every option documented"
