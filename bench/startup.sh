#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and peak memory of the editor beside a bare Qt window.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (defaults: build-bench, 15)
#
# Each run launches a program on a private Xvfb server and times it from the
# launch until its window is mapped (visible). Editor and bare window take
# turns, and the one that goes first alternates, so that a change in the
# machine's load reaches both alike. Prints each program's median time and
# peak resident memory and the ratios editor / bare window.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
runs=${2:-15}

scripts/build.sh "$dir" >/dev/null
cmake --build "$dir" --target quelmar-editor bare-window >/dev/null
editor=$dir/src/ui/quelmar-editor
bare=$dir/bench/bare-window
editor_title='Quelmar Save State Editor'
bare_title='Bare Qt Window'

source bench/private_xvfb.sh

now_ns() { date +%s%N; }

# Prints "milliseconds peak_rss_kB" for one launch of $1 waiting for a
# window named $2. `xdotool search --sync` retries only every half second,
# which would round every start-up up to the next 500 ms, so the wait is a
# loop of single searches instead, a few milliseconds apart.
measure() {
    local program=$1 title=$2 start end pid deadline
    start=$(now_ns)
    "$program" >/dev/null 2>"$work/stderr" &
    pid=$!
    deadline=$((start + 20000000000))
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        if (($(now_ns) > deadline)) || ! kill -0 "$pid" 2>/dev/null; then
            echo "no window named '$title' from $program" >&2
            cat "$work/stderr" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.002
    done
    end=$(now_ns)
    # Let the first paint finish before reading the high-water mark.
    sleep 0.5
    local rss
    rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((end - start) / 1000000)) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The first launch of each fills the font and shader caches; not counted.
measure "$editor" "$editor_title" >/dev/null
measure "$bare" "$bare_title" >/dev/null

: >"$work/editor"
: >"$work/bare"
for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then
        measure "$editor" "$editor_title" >>"$work/editor"
        measure "$bare" "$bare_title" >>"$work/bare"
    else
        measure "$bare" "$bare_title" >>"$work/bare"
        measure "$editor" "$editor_title" >>"$work/editor"
    fi
done

editor_ms=$(cut -d' ' -f1 "$work/editor" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
editor_kb=$(cut -d' ' -f2 "$work/editor" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)

echo "runs: $runs each, medians ($(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))"
printf 'start-up until mapped: editor %s ms, bare window %s ms, ratio %.2f (target 1.1)\n' \
    "$editor_ms" "$bare_ms" "$(awk -v a="$editor_ms" -v b="$bare_ms" 'BEGIN { print a / b }')"
printf 'peak RSS:              editor %s kB, bare window %s kB, ratio %.2f (target 1.1)\n' \
    "$editor_kb" "$bare_kb" "$(awk -v a="$editor_kb" -v b="$bare_kb" 'BEGIN { print a / b }')"
