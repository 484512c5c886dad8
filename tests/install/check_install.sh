#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks every installed file.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR VERSION BINDIR DATADIR
set -euo pipefail
build_dir=$1 source_dir=$2 version=$3 bindir=$4 datadir=$5
here=$(dirname "$0")
source "$here/expected_files.sh"
require_tools desktop-file-validate xmllint update-mime-database gio od ldd appstreamcli

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

# Exactly the expected files: nothing missing, nothing extra (a test tool or
# a stray header installed by mistake shows up here).
actual=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
expected=$(expected_files "$source_dir" "$bindir" "$datadir")
if [[ $actual != "$expected" ]]; then
    fail "installed files differ from the expected list (< expected, > installed):"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

# Executables: runnable, every library found.
for program in quelmar-editor quelmar-state; do
    path=$prefix/$bindir/$program
    [[ -x $path ]] || { fail "$program is not executable"; continue; }
    if ldd "$path" | grep -q 'not found'; then
        fail "$program needs libraries that are not installed: $(ldd "$path" | grep 'not found')"
    fi
done
shown_version=$("$prefix/$bindir/quelmar-state" --version) || fail "installed quelmar-state --version failed"
[[ $shown_version == "quelmar-state $version" ]] || fail "installed quelmar-state says '$shown_version'"

# Icons: each PNG really has the size its folder promises, the SVG is SVG.
for png in "$prefix/$datadir"/icons/hicolor/*/apps/quelmar-editor.png; do
    [[ -e $png ]] || continue
    folder=$(basename "$(dirname "$(dirname "$png")")")
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [[ $signature == 89504e470d0a1a0a ]] || { fail "$folder icon is not a PNG"; continue; }
    read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$png")
    size="$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))x$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))"
    [[ $size == "$folder" ]] || fail "icon in $folder is $size"
done
svg=$prefix/$datadir/icons/hicolor/scalable/apps/quelmar-editor.svg
if [[ -e $svg ]]; then
    [[ $(xmllint --xpath 'local-name(/*)' "$svg" 2>&1) == svg ]] || fail "scalable icon is not an SVG document"
fi

# Launcher entry: valid, and pointing at what was installed.
desktop=$prefix/$datadir/applications/quelmar-editor.desktop
validation=$(desktop-file-validate "$desktop" 2>&1 || true)
if grep -E 'error:|warning:' <<<"$validation" >&2; then
    fail "desktop-file-validate refuses the launcher entry"
fi
entry_value() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry_value Exec) == "quelmar-editor %f" ]] || fail "Exec is '$(entry_value Exec)', not 'quelmar-editor %f'"
[[ $(entry_value Icon) == quelmar-editor ]] || fail "Icon is '$(entry_value Icon)'"
[[ ";$(entry_value Categories)" == *";Game;"* ]] || fail "Categories lacks Game"
[[ ";$(entry_value Categories)" == *";Utility;"* ]] || fail "Categories lacks Utility"
[[ $(entry_value MimeType) == "application/x-quelmar-save-state;application/x-snes9x-save-state;application/x-retroarch-save-state;application/x-mednafen-save-state;application/x-ares-save-state;application/x-mesen2-save-state;application/x-bsnes-save-states;" ]] || fail "MimeType is '$(entry_value MimeType)'"

# Software-centre metadata: accepted with no error and no warning, checked
# against the launcher entry beside it, and describing this release.
metainfo=$prefix/$datadir/metainfo/example.quelmar_editors.quelmar_editor.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate:"$'\n'"$report"
report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree:"$'\n'"$report"
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
[[ $release == "$version" ]] || fail "the metainfo's latest release is '$release', not $version"

# File type: well-formed, accepted by the desktop's database builder, and
# classifying files the way users expect.
mime_xml=$prefix/$datadir/mime/packages/quelmar-editor.xml
xmllint --noout "$mime_xml" || fail "the MIME package is not well-formed XML"
# The desktop looks for the database only where XDG_DATA_* point, so the
# scratch prefix is put there (and the user's own folder left out).
export XDG_DATA_HOME=$prefix/empty-home XDG_DATA_DIRS=$prefix/$datadir:/usr/share
database=$prefix/$datadir/mime
warnings=$(update-mime-database "$database" 2>&1 >/dev/null) || fail "update-mime-database failed"
[[ -z $warnings ]] || fail "update-mime-database: $warnings"
for type in quelmar snes9x retroarch mednafen; do
    [[ -e $database/application/x-$type-save-state.xml ]] || fail "the database has no application/x-$type-save-state"
done

samples=$prefix/samples
mkdir -p "$samples" "$prefix/empty-home"
head -c 4096 /dev/zero >"$samples/slot.zst"
head -c 4096 /dev/zero >"$samples/slot.zs9"
head -c 4096 /dev/zero >"$samples/SLOT.ZS1"
head -c 4096 /dev/zero >"$samples/slot.z42"
printf '\x28\xb5\x2f\xfd\x00\x00\x00\x00' >"$samples/archive.zst"
printf 'echo hello\n' >"$samples/prompt.zsh"
# The other emulators' states by their magic, whatever their names.
printf 'ZSNES Save State File V143\x1a\x8f' >"$samples/renamed-slot"
printf '#!s9xsnp:0012\nNAM:000001:x' >"$samples/game.000"
printf 'RASTATE\x01MEM \x00\x00\x00\x00' >"$samples/game.state1"
printf '#RZIPv\x01#\x00\x00\x02\x00' >"$samples/game.state"
printf 'MDFNSVST\x00\x00\x00\x00' >"$samples/game.mca"
printf '\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03' >"$samples/game.mc0"
printf 'BST1\x77\x4e\x04\x00115.1\x00' >"$samples/game.bin"
printf 'BST1\x01125\x00' >"$samples/renamed-ares-slot"
{ printf 'MDFNRINP'; head -c 24 /dev/zero; printf '\x42\xa3\x10\x87\xbc\x6d\xf2\x79\x00\x00\x00\x00'; } >"$samples/supafaust.bin"
printf 'MSS\x00\x04\x00\x00\x09\x00\x00\x00' >"$samples/mesen-s.bin"
printf 'MSS\x01\x01\x02\x00\x04\x00\x00\x00' >"$samples/game_1.mss"
printf 'PK\x03\x04\x14\x00\x00\x00\x00\x00' >"$samples/Quelmar.bsz"
type_of() {
    gio info -a standard::content-type "$samples/$1" | sed -n 's/^ *standard::content-type: //p'
}
for name in slot.zst slot.zs9 SLOT.ZS1; do
    [[ $(type_of "$name") == application/x-quelmar-save-state ]] || fail "$name is taken for $(type_of "$name")"
done
[[ $(type_of archive.zst) == application/zstd ]] || fail "a Zstandard archive is taken for $(type_of archive.zst)"
while read -r name type; do
    [[ $(type_of "$name") == "$type" ]] || fail "$name is taken for $(type_of "$name"), not $type"
done <<'TYPES'
slot.z42 application/x-quelmar-save-state
renamed-slot application/x-quelmar-save-state
game.000 application/x-snes9x-save-state
game.state1 application/x-retroarch-save-state
game.state application/x-retroarch-save-state
game.mca application/x-mednafen-save-state
game.mc0 application/x-mednafen-save-state
game.bin application/x-retroarch-save-state
renamed-ares-slot application/x-ares-save-state
supafaust.bin application/x-retroarch-save-state
mesen-s.bin application/x-retroarch-save-state
game_1.mss application/x-mesen2-save-state
Quelmar.bsz application/x-bsnes-save-states
TYPES
[[ $(type_of prompt.zsh) != application/x-quelmar-save-state ]] || fail "a .zsh script is taken for a save state"

((failures == 0)) || exit 1
echo "install under a scratch prefix: $(wc -l <<<"$actual") files, all as expected"
