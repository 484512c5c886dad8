#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the core benchmark and prints the ratios core / floor of the medians.
# Usage: bench/core.sh [BUILD_DIR]   (default build-bench; builds core-bench there)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
scripts/build.sh "$dir" >/dev/null
cmake --build "$dir" --target core-bench >/dev/null

# Random interleaving runs the repetitions of core and floor in turns, so a
# change in the machine's load during the run reaches both sides alike.
"$dir/bench/core-bench" --benchmark_repetitions=15 --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
awk -F, '
    $1 ~ /_median"$/ {
        name = $1; gsub(/"|_median/, "", name)
        real[name] = $3
        printf "%-32s %10.0f ns\n", name, $3
    }
    END {
        print ""
        printf "load:                  core / floor = %.2f  (target 2)\n", real["coreLoad"] / real["floorLoad"]
        printf "save:                  core / floor = %.2f  (target 3)\n", real["coreSave/every_option:0"] / real["floorSave/every_option:0"]
        printf "save, every option on: core / floor = %.2f\n", real["coreSave/every_option:1"] / real["floorSave/every_option:1"]
        printf "conversions alone (no file) / save floor = %.2f\n", real["corePlanSave/every_option:0"] / real["floorSave/every_option:0"]
    }'
