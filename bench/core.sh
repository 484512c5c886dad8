#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the core benchmark and prints, for each case, the median and the range
# of its repetitions, then the ratios core / floor of the medians.
#
# Usage: bench/core.sh [BUILD_DIR] [REPETITIONS]   (defaults: build-bench, 60)
#
# A save waits for the disk (fdatasync, and fsync for a backup and its record), which makes
# single timings scatter by tens of percent; many repetitions and the median
# keep the ratios steady. Extra arguments after REPETITIONS go to core-bench
# (e.g. --benchmark_filter=Save).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
repetitions=${2:-60}
shift $(($# < 2 ? $# : 2))
scripts/build.sh "$dir" >/dev/null
cmake --build "$dir" --target core-bench >/dev/null

# Random interleaving runs the repetitions of core and floor in turns, so a
# change in the machine's load during the run reaches both sides alike.
"$dir/bench/core-bench" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.02 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" 2>/dev/null |
awk -F, '
    $1 ~ /_(median|min|max)"$/ {
        name = $1; gsub(/"|\/real_time/, "", name)
        statistic = name; sub(/.*_/, "", statistic); sub(/_[a-z]+$/, "", name)
        value[name, statistic] = $3 / 1000   # microseconds
    }
    # One line per ratio of medians; a case left out by a filter has none.
    function ratio(label, core, floor, target) {
        if (!((core, "median") in value) || !((floor, "median") in value))
            return
        printf "%-48s = %.3g%s\n", label, value[core, "median"] / value[floor, "median"], target == "" ? "" : "  (target " target ")"
    }
    END {
        count = split("floorLoad coreLoad coreLoadSystemCalls floorSave/every_option:0 coreSave/every_option:0 " \
                      "floorSave/every_option:1 coreSave/every_option:1 floorSaveWithBackup coreSaveWithBackup " \
                      "corePlanSave/every_option:0 corePlanSave/every_option:1 " \
                      "floorLoadRzip coreLoadRzip floorSaveRzip coreSaveRzip " \
                      "floorLoadBsnesRzip coreLoadBsnesRzip floorSaveBsnesRzip coreSaveBsnesRzip " \
                      "floorLoadInPlace/sample:0 coreLoadInPlace/sample:0 floorSaveInPlace/sample:0 coreSaveInPlace/sample:0 " \
                      "floorLoadInPlace/sample:1 coreLoadInPlace/sample:1 floorSaveInPlace/sample:1 coreSaveInPlace/sample:1 " \
                      "floorLoadInPlace/sample:2 coreLoadInPlace/sample:2 floorSaveInPlace/sample:2 coreSaveInPlace/sample:2 " \
                      "floorLoadBsz coreLoadBsz floorSaveBsz coreSaveBsz " \
                      "inflateWithZlib/freeze:0 inflateWithLibdeflate/freeze:0 inflateWithZlib/freeze:1 " \
                      "inflateWithLibdeflate/freeze:1 deflateWithZlib/freeze:0 deflateWithLibdeflate/freeze:0 " \
                      "deflateWithZlib/freeze:1 deflateWithLibdeflate/freeze:1", order, " ")
        printf "%-34s %12s   %s\n", "case", "median", "min - max of the repetitions"
        for (i = 1; i <= count; ++i) {
            name = order[i]
            if ((name, "median") in value)
                printf "%-34s %9.1f us   %.1f - %.1f us\n", name, value[name, "median"], value[name, "min"], value[name, "max"]
        }
        print ""
        ratio("load: core / floor", "coreLoad", "floorLoad", 2)
        ratio("load, its system calls alone / floor", "coreLoadSystemCalls", "floorLoad", "")
        ratio("save: core / floor", "coreSave/every_option:0", "floorSave/every_option:0", 1.2)
        ratio("save, every option on: core / floor", "coreSave/every_option:1", "floorSave/every_option:1", 1.2)
        ratio("save with a backup and its record: core / floor", "coreSaveWithBackup", "floorSaveWithBackup", 1.3)
        ratio("conversions alone (no file) / save floor", "corePlanSave/every_option:0", "floorSave/every_option:0", "")
        ratio("RetroArch rzip load: core / floor", "coreLoadRzip", "floorLoadRzip", "")
        ratio("RetroArch rzip save: core / floor", "coreSaveRzip", "floorSaveRzip", "")
        ratio("RetroArch bsnes rzip load: core / floor", "coreLoadBsnesRzip", "floorLoadBsnesRzip", 1.3)
        ratio("RetroArch bsnes rzip save: core / floor", "coreSaveBsnesRzip", "floorSaveBsnesRzip", 1.3)
        ratio("bare bsnes 115 load: core / floor", "coreLoadInPlace/sample:0", "floorLoadInPlace/sample:0", 1.3)
        ratio("bare bsnes 115 save: core / floor", "coreSaveInPlace/sample:0", "floorSaveInPlace/sample:0", 1.3)
        ratio("bare Supafaust load: core / floor", "coreLoadInPlace/sample:1", "floorLoadInPlace/sample:1", 1.3)
        ratio("bare Supafaust save: core / floor", "coreSaveInPlace/sample:1", "floorSaveInPlace/sample:1", 1.3)
        ratio("bare Mesen-S load: core / floor", "coreLoadInPlace/sample:2", "floorLoadInPlace/sample:2", 1.3)
        ratio("bare Mesen-S save: core / floor", "coreSaveInPlace/sample:2", "floorSaveInPlace/sample:2", 1.3)
        ratio("Mesen 2 .mss load: core / floor", "coreLoadMesen2", "floorLoadMesen2", 1.3)
        ratio("Mesen 2 .mss save: core / floor", "coreSaveMesen2", "floorSaveMesen2", 1.3)
        ratio("bsnes .bsz load: core / floor", "coreLoadBsz", "floorLoadBsz", 1.3)
        ratio("bsnes .bsz save: core / floor", "coreSaveBsz", "floorSaveBsz", 1.3)
        ratio("inflate rzip chunks: zlib / libdeflate", "inflateWithZlib/freeze:0", "inflateWithLibdeflate/freeze:0", "")
        ratio("inflate gzip freeze: zlib / libdeflate", "inflateWithZlib/freeze:1", "inflateWithLibdeflate/freeze:1", "")
        ratio("deflate rzip chunks: zlib / libdeflate", "deflateWithZlib/freeze:0", "deflateWithLibdeflate/freeze:0", "")
        ratio("deflate gzip freeze: zlib / libdeflate", "deflateWithZlib/freeze:1", "deflateWithLibdeflate/freeze:1", "")
    }'
