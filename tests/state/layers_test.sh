#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The core's folders are layers: each may include only the folders below it.
# An include that runs upwards would tie a lower layer to a higher one and,
# sooner or later, make a cycle; this fails on the first such include.
# Usage: layers_test.sh SRC_STATE_DIR
set -euo pipefail
cd "$1"
layers=(os game formats store transaction)
rank() { local i; for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && echo "$i" && return; done; echo -1; }

status=0
for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS=: read -r file _ included; do
        target=$(sed -E 's|.*"state/([a-z_]+)/.*|\1|' <<< "$included")
        if (( $(rank "$target") < 0 || $(rank "$target") > own )); then
            echo "$file includes $target/, which is not below $layer/" >&2
            status=1
        fi
    done < <(grep -Hn '#include "state/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done
# Every source of the core sits in one of the layers.
for file in *.h *.cpp; do
    [[ -e $file ]] && { echo "$file is in no layer" >&2; status=1; }
done
exit "$status"
