#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures (once) and builds the project in the given folder.
# Usage: scripts/build.sh BUILD_DIR [extra cmake -D options for the first configure]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$dir"
