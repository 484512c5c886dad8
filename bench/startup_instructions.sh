#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions the editor and a bare Qt window execute until their window is
# mapped, counted by callgrind: unlike times, the counts repeat exactly, so
# they show what a change to the start-up costs even on a busy machine.
#
# Usage: bench/startup_instructions.sh [BUILD_DIR]   (default: build-bench)
#
# Each program runs under callgrind on a private Xvfb server; the count is
# dumped as soon as its window is visible. Prints both totals, their ratio,
# and the editor's costliest functions of its own, inclusive.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}

scripts/build.sh "$dir" >/dev/null
cmake --build "$dir" --target quelmar-editor bare-window >/dev/null

source bench/private_xvfb.sh

# Prints the instruction count of $1 until a window named $2 is visible; the
# full profile stays in $3.
count() {
    local program=$1 title=$2 out=$3 pid
    valgrind --tool=callgrind --callgrind-out-file="$out" "$program" >/dev/null 2>"$work/stderr" &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { cat "$work/stderr" >&2; return 1; }
        sleep 0.05
    done
    callgrind_control --dump "$pid" >/dev/null 2>&1
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk '/^totals:/ { print $2 }' "$out".1
}

editor=$(count "$dir/src/ui/quelmar-editor" 'Quelmar Save State Editor' "$work/editor.out")
bare=$(count "$dir/bench/bare-window" 'Bare Qt Window' "$work/bare.out")
printf 'instructions until mapped: editor %s, bare window %s, ratio %.2f\n' "$editor" "$bare" \
    "$(awk -v a="$editor" -v b="$bare" 'BEGIN { print a / b }')"
echo "the editor's own functions, inclusive:"
callgrind_annotate --inclusive=yes "$work/editor.out.1" 2>/dev/null \
    | grep -E '^ *[0-9,]+ \( *[0-9.]+%\)  [^=]*src/(ui|state)/[a-z_/]+\.cpp:' | grep -v "'[0-9]" \
    | sed -E 's| [^ ]*src/| src/|; s/ \[[^]]*\]$//' \
    | awk '{ key = $0; sub(/^.*src\//, "", key) } !seen[key]++' | head -12
