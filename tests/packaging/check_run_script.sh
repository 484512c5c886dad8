#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# ./run builds only the editor and what it needs, then starts it with the
# arguments given; ./test builds everything. Both run here on a copy of the
# scripts, with cmake, the package installer and the editor standing in.
# Usage: check_run_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/scripts" "$work/tree/build/src/ui" "$work/bin"
cp "$source_dir/run" "$source_dir/test" "$work/tree/"
cp "$source_dir/scripts/build.sh" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/install-packages.sh"
touch "$work/tree/build/CMakeCache.txt"
printf '#!/bin/sh\necho "editor $*" >> "%s/log"\n' "$work" > "$work/tree/build/src/ui/quelmar-editor"
printf '#!/bin/sh\necho "cmake $*" >> "%s/log"\n' "$work" > "$work/bin/cmake"
printf '#!/bin/sh\necho "ctest $*" >> "%s/log"\n' "$work" > "$work/bin/ctest"
chmod +x "$work/tree/scripts/install-packages.sh" "$work/tree/build/src/ui/quelmar-editor" "$work/bin/cmake" \
    "$work/bin/ctest"

PATH="$work/bin:$PATH" "$work/tree/run" slot.zst
expected=$'cmake --build build --target quelmar-editor\neditor slot.zst'
if [[ $(cat "$work/log") != "$expected" ]]; then
    echo "./run did not build only the editor before starting it:" >&2
    cat "$work/log" >&2
    exit 1
fi

rm "$work/log"
PATH="$work/bin:$PATH" "$work/tree/test" > /dev/null 2>&1 || true
if ! grep -qx 'cmake --build build' "$work/log"; then
    echo "./test did not build everything:" >&2
    cat "$work/log" >&2
    exit 1
fi
echo "1 passed, 0 failed"
