// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How quelmar-state reports a file it could not read or write, where it
// keeps backups, and what it says before and after it touches a file.
#pragma once

#include "state/store/backup_store.h"
#include "state/transaction/save_state.h"
#include "state/game/state_values.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace quelmar::cli {

/// "quelmar-state: PATH: REASON", with the option to use where one helps;
/// control characters and bytes that are not UTF-8 escaped (shown_name.h).
void reportFileError(const FileError& error, std::ostream& err);

/// The store in the user's backups folder, or nothing (said on `err`) when
/// no folder can be named because neither XDG_DATA_HOME nor HOME is set.
[[nodiscard]] std::optional<BackupStore> userBackupStore(const std::string& statePath, std::ostream& err);

/// Before a command uses the file: puts right a save or restore of it that
/// was killed half-way (save_repair.h) and says on `err` what was done.
/// False when that failed, and the file may still hold part of that save:
/// the command then stops.
[[nodiscard]] bool repairBeforeUse(const std::string& path, std::ostream& err);

/// After a save or restore on a file system that keeps no locks: a warning
/// on `err` that it went ahead without one.
void warnIfUnlocked(const SaveResult& result, const std::string& path, std::ostream& err);

} // namespace quelmar::cli
