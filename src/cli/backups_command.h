// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state backups: the backups kept of one save state, newest first,
// each with the fields in which it differs from the file now.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/store/backup_store.h"
#include "state/formats/state_diff.h"

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace quelmar::cli {

/// One backup as the listing shows it.
struct ListedBackup {
    BackupEntry entry;
    std::vector<FieldChange> changes; ///< from the backup's value to the file's
    std::string problem;              ///< why its values cannot be shown; empty when they can
    /// Bytes that differ outside the fields: experience, kill markers, item
    /// storage, the emulator's own data.
    std::size_t otherBytes = 0;
    /// The slot named, when the backup is an archive kept before the
    /// emulator first saved that slot: nothing to compare, and no fault.
    std::string absentSlot{};
};

/// A time as local ISO 8601 with the offset from UTC, "2026-12-12T14:03:07+01:00",
/// with `fractionDigits` digits of the second's fraction, "14:03:07.250+01:00".
[[nodiscard]] std::string localIsoTime(std::chrono::system_clock::time_point time, int fractionDigits = 0);

/// The fraction digits that tell the backups' times apart
/// (fractionDigitsToTellApart): none unless two fall within one second.
[[nodiscard]] int fractionDigitsOf(const std::vector<BackupEntry>& entries);

/// One line per backup, numbered from 1: its time and its first few changes,
/// "char1.level 9 -> 10, ..., and 2 more", then how many other bytes differ,
/// or that it holds the file's values (only when no byte differs).
[[nodiscard]] std::string backupsAsText(const std::vector<ListedBackup>& backups);

/// A JSON array of {"number", "time", "path", "changes": {name: [backup, now]},
/// "other_bytes"}, every change included; an unreadable backup has "error"
/// instead of "changes" and "other_bytes".
[[nodiscard]] std::string backupsAsJson(const std::vector<ListedBackup>& backups);

/// Loads the file, lists its backups in the user's backups folder to `out`;
/// problems go to `err`.
[[nodiscard]] ExitStatus runBackups(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
