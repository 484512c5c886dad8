#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures (once) and builds the project in the given folder: everything,
# or with --target only that target and what it needs.
# Usage: scripts/build.sh BUILD_DIR [--target NAME] [extra cmake -D options for the first configure]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
target=()
if [[ ${1-} == --target ]]; then
    target=(--target "$2")
    shift 2
fi
if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$dir" "${target[@]}"
