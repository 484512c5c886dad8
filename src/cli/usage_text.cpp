// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "usage_text.h"

namespace quelmar::cli {

std::string usageText()
{
    return R"(Usage: quelmar-state show FILE... [--json]
       quelmar-state set FILE NAME=VALUE... [--max-exp=1,2] [--kill=1,2,3]
                                            [--fill-items] [--no-backup]
       quelmar-state diff FILE1 FILE2 [--json]
       quelmar-state backups FILE [--json]
       quelmar-state restore FILE [--from=N]
       quelmar-state find [FOLDER...] [--json]
       quelmar-state -h | --help | -v | --version

Reads or changes the values of a Quelmar save state written by ZSNES,
Snes9x, RetroArch (with a Snes9x, bsnes, bsnes-mercury, Beetle Supafaust or
Mesen-S core), mednafen (snes_faust or snes module), ares, Mesen 2 or
standalone bsnes (.bsz), plain or compressed. A file is recognised by its
content, whatever its name.

A bsnes .bsz archive holds several states: name one after the file name and
a colon, in every command: FILE.bsz:1 is Quick/Slot 1 (1 to 9),
FILE.bsz:Quick/Undo, FILE.bsz:Quick/Redo, FILE.bsz:Managed/NAME. An archive
of one state needs none. An argument that names an existing file is always
that file, colons and all.

Commands:
  show FILE...       print the format as format=NAME, e.g.
                     format=retroarch+bsnes-mercury-balanced (rzip), for a
                     .bsz the state shown as slot=Quick/Slot 1, then
                     every field as NAME=VALUE, one per line; a spell slot
                     also shows its list entry: char1.spell3=24 (24-Heal 1)
                     (several files: each under a heading "==> FILE <==")
    --json           print one JSON object instead: "format", ("slot"),
                     then every field, each value an integer
                     (several files: one object keyed by path)
  set FILE NAME=VALUE...
                     write the named fields; all other bytes stay as they are
    --max-exp=LIST   set the experience of characters 1 and/or 2 to 9999999
    --kill=LIST      mark enemies 1, 2 and/or 3 as killed
    --fill-items     fill the item storage with every item, 99 of each
                     (LIST: numbers separated by commas, e.g. --kill=1,3)
    --no-backup      save without keeping a copy of the file first
  diff FILE1 FILE2   print each field that differs as NAME: A -> B; the files
                     may be of different formats
    --json           print one JSON object of [A, B] pairs instead
  backups FILE       list the backups kept of the file, newest first and
                     numbered from 1, each with its time (to a fraction of a
                     second when two fall within one) and the fields in
                     which it differs from the file now, backup -> now:
                     1  2026-12-12T14:03:07+01:00  char1.level 9 -> 10
    --json           print one JSON array instead, with every change
  restore FILE       write the newest backup back into the file, in place,
                     after keeping a copy of what it replaces; a compressed
                     file (or backup) replaces the file whole instead;
                     FILE.bsz:SLOT puts back only that slot's state, the
                     other slots staying as they are now
    --from=N         restore backup N as "backups" numbers them
  find [FOLDER...]   list the save states in the emulators' state folders
                     (or in the FOLDERs and two levels below them), newest
                     first, as TIME  FORMAT  PATH (each state of a .bsz
                     as PATH:SLOT)
    --json           print one JSON array instead

Fields (N is 1 or 2 for the characters, 1 to 3 for the enemies):
  charN.level, charN.magic, charN.speed                  0..255
  charN.hp_left, charN.hp_right, charN.mp_left,
  charN.mp_right, charN.power, charN.guard               0..65535
  charN.spell1 .. charN.spell16       a spell code 0..255, a list entry
                                       such as "24-Heal 1", or an entry's
                                       name alone ("heal 1")
  enemyN.hp                                              0..65535
  gold                                         -2147483648..2147483647

Values are whole decimal numbers; a number out of range is refused as
"300" is above 255. A spell takes what the editor's spell slots take: a code
may be followed by "-" and anything ("24-Heal 1"). Nothing is written unless
every value is valid. A save locks the file against other writers and is
synced to the disk before the tool exits 0. An uncompressed file is written
in place, each run of nearby fields in one piece, and the old bytes go back
if a write fails; a compressed one (gzip, RetroArch's rzip, a .bsz) is
written anew beside the old one, compressed the same way, and renamed over
it; in a .bsz only the named state changes, every other one is copied as it
is.

Before changing a file, set and restore keep a copy of it in
$XDG_DATA_HOME/quelmar-editor/backups (by default
~/.local/share/quelmar-editor/backups), one folder per save state, the 20
newest of each, with a record of the save: a save or restore killed half-way
is put right by the next command that opens the file.

Exit status: 0 done, 1 the file or a backup could not be read or written (the
message says whether the file was left as it was), 2 the command line was
refused (the file was not touched). diff: 0 the same, 1 different, 2 trouble.
)";
}

std::string versionText()
{
    return std::string(kProgramName) + " " + QUELMAR_VERSION + "\n";
}

} // namespace quelmar::cli
