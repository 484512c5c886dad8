#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb with CPack and checks its fields, dependencies and files.
# Usage: check_deb.sh BUILD_DIR SOURCE_DIR VERSION BINDIR DATADIR
set -euo pipefail
build_dir=$1 source_dir=$2 version=$3 bindir=$4 datadir=$5
here=$(dirname "$0")
source "$here/expected_files.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps file lintian

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ ${#debs[@]} == 1 && -e ${debs[0]} ]] || { cat "$out/cpack.log"; echo "expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quelmar-editor ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"

# Dependencies by package name; the versions come from dpkg-shlibdeps.
depends=$(field Depends)
dependency_names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for package in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libc6 libstdc++6 libdeflate0; do
    grep -qx "$package" <<<"$dependency_names" || fail "Depends lacks $package: $depends"
done

# The same files as an install under /usr.
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)
expected=$(expected_files "$source_dir" "$bindir" "$datadir")
if [[ $actual != "$expected" ]]; then
    fail "packaged files differ from the expected list (< expected, > packaged):"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

# The distribution's own judgement of the package: any error or warning
# fails; informational notes pass.
if [[ -n ${QUELMAR_INSTRUMENTED_BUILD-} ]]; then
    echo "lintian not run: a sanitizer build's package is never shipped"
elif ! lintian --fail-on error,warning --info "$deb" >"$out/lintian.log" 2>&1; then
    fail "lintian finds fault with the package:"
    grep -v 'running with root privileges' "$out/lintian.log" >&2 || true
fi

((failures == 0)) || exit 1
echo "$(basename "$deb"): Depends: $depends"
