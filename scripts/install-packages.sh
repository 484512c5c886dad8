#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named in scripts/packages/<list>.txt that are
# not installed yet. Asks apt nothing when everything is there already.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=()
for list in "$@"; do
    while read -r package; do
        [[ -z $package || $package == \#* ]] || wanted+=("$package")
    done < "scripts/packages/$list.txt"
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
