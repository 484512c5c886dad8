#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named in scripts/packages/<list>.txt that are
# not installed yet. Asks apt nothing when everything is there already.
# A line "a | b" is satisfied by either package, as in a Debian dependency;
# when neither is installed, the first is.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=()
for list in "$@"; do
    while read -r package; do
        [[ -z $package || $package == \#* ]] || wanted+=("$package")
    done < "scripts/packages/$list.txt"
done

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for line in "${wanted[@]}"; do
    IFS='|' read -r -a alternatives <<< "${line// /}"
    found=false
    for package in "${alternatives[@]}"; do
        if installed "$package"; then
            found=true
            break
        fi
    done
    $found || missing+=("${alternatives[0]}")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) == 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
