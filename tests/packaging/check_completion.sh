#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Sources the built bash completion for quelmar-state the way bash-completion
# loads it, completes a table of command lines in a folder of sample files,
# and compares what it offers. Then checks that `set FILE` offers exactly
# the fields `show` lists.
# Usage: check_completion.sh COMPLETION_SCRIPT QUELMAR_STATE MAKE_SAMPLE_STATE
set -uo pipefail
completion=$(realpath "$1") tool=$(realpath "$2") make_sample=$(realpath "$3")

helpers=/usr/share/bash-completion/bash_completion
[[ -r $helpers ]] || { echo "missing $helpers (package bash-completion, see scripts/packages/test.txt)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$helpers"
# shellcheck source=/dev/null
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch slot.zst slot.zs1 SLOT.ZS9 notes.txt prompt.zsh game.state game.state.auto game.state.png game.mc0 game.000 game_1.mss
mkdir saves
touch saves/Quelmar.bsz saves/Quelmar.sfc

# Outside a real completion bash refuses compopt; what it would set is not
# part of what is offered.
compopt() { return 0; }

# Completes LINE with the cursor at its end and prints the offers, sorted,
# on one line. The words are split as bash splits them for completion: "="
# stands as a word of its own, which the script has to join back.
complete_line() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quelmar_state quelmar-state "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

failures=0
# name | command line, completed at its end | the offers, sorted
while IFS='|' read -r name line expected; do
    [[ -z $name || $name == \#* ]] && continue
    actual=$(complete_line "$line")
    if [[ $actual != "$expected" ]]; then
        echo "FAIL: $name: completing '$line' offers '$actual', not '$expected'" >&2
        failures=$((failures + 1))
    fi
done <<'TABLE'
commands|quelmar-state |backups diff find restore set show
command_prefix|quelmar-state s|set show
options_before_a_command|quelmar-state --|--help --version
show_options|quelmar-state show slot.zst --|--help --json --version
diff_options|quelmar-state diff --j|--json
set_options|quelmar-state set slot.zst --|--fill-items --help --kill= --max-exp= --no-backup --version
restore_options|quelmar-state restore slot.zst --|--from= --help --version
save_state_for_backups|quelmar-state backups |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
no_second_file_for_restore|quelmar-state restore slot.zst |
set_option_prefix|quelmar-state set slot.zst --k|--kill=
no_offer_for_an_option_list|quelmar-state set slot.zst --kill=|
field_name|quelmar-state set slot.zst char1.l|char1.level=
field_names_with_a_prefix|quelmar-state set slot.zst enemy|enemy1.hp= enemy2.hp= enemy3.hp=
field_after_options|quelmar-state set --kill=1 slot.zst --fill-items go|gold=
no_offer_for_a_value|quelmar-state set slot.zst char1.level=|
no_offer_for_an_unknown_command|quelmar-state patch |
save_states_for_set|quelmar-state set |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
save_states_by_prefix|quelmar-state set sl|slot.zs1 slot.zst
find_options|quelmar-state find --|--help --json --version
folders_for_find|quelmar-state find |saves
more_folders_for_find|quelmar-state find saves |saves
save_states_after_an_option|quelmar-state set --fill-items |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
save_states_after_an_option_list|quelmar-state set --kill=1,3 |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
save_states_for_show|quelmar-state show |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
more_save_states_for_show|quelmar-state show slot.zst --json |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
second_save_state_for_diff|quelmar-state diff slot.zst |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
no_third_file_for_diff|quelmar-state diff slot.zst slot.zs1 |
bsnes_archive_beside_its_rom|quelmar-state show saves/|saves/Quelmar.bsz
bsnes_archive_slots|quelmar-state show saves/Quelmar.bsz:|1 2 3 4 5 6 7 8 9 Managed/ Quick/Redo Quick/Undo
bsnes_archive_slot_by_prefix|quelmar-state set saves/Quelmar.bsz:Q|Quick/Redo Quick/Undo
second_file_after_a_slot|quelmar-state diff saves/Quelmar.bsz:1 saves/Quelmar.bsz:Quick/U|Quick/Undo
no_third_file_after_slots|quelmar-state diff saves/Quelmar.bsz:1 saves/Quelmar.bsz:2 |
no_slots_of_a_missing_file|quelmar-state show missing.bsz:|
files_after_double_dash|quelmar-state show -- |SLOT.ZS9 game.000 game.mc0 game.state game.state.auto game_1.mss saves slot.zs1 slot.zst
TABLE

# Every field show lists, and nothing else, after "set FILE".
"$make_sample" "$scratch/sample.zst" >/dev/null || { echo "cannot make a sample save state" >&2; exit 1; }
shown=$("$tool" show "$scratch/sample.zst" | grep -v '^format=' | sed 's/=.*/=/' | LC_ALL=C sort | paste -sd' ')
offered=$(complete_line "quelmar-state set slot.zst ")
if [[ $offered != "$shown" ]]; then
    echo "FAIL: after 'set FILE' completion offers:" >&2
    echo "  $offered" >&2
    echo "but show lists:" >&2
    echo "  $shown" >&2
    failures=$((failures + 1))
fi

# The field names come in the order show lists them, spell2 before spell10,
# and bash is told not to sort them into spell1, spell10, spell11, ...
compopt() { requested_options+=" $*"; }
requested_options=''
COMP_LINE='quelmar-state set slot.zst char2.spell' COMP_POINT=${#COMP_LINE}
COMP_WORDS=(quelmar-state set slot.zst char2.spell) COMP_CWORD=3 COMPREPLY=()
_quelmar_state quelmar-state char2.spell slot.zst
natural=$(for slot in $(seq 1 16); do printf 'char2.spell%s= ' "$slot"; done)
if [[ "${COMPREPLY[*]} " != "$natural" || $requested_options != *'-o nosort'* ]]; then
    echo "FAIL: spell slots offered as '${COMPREPLY[*]}' with options '$requested_options'" >&2
    failures=$((failures + 1))
fi

((failures == 0)) || exit 1
echo "completion: every case as expected"
