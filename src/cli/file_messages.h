// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How quelmar-state reports a file it could not read or write, and where it
// keeps backups.
#pragma once

#include "state/backup_store.h"
#include "state/state_values.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace quelmar::cli {

/// "quelmar-state: PATH: REASON", with the option to use where one helps.
void reportFileError(const FileError& error, std::ostream& err);

/// The store in the user's backups folder, or nothing (said on `err`) when
/// no folder can be named because neither XDG_DATA_HOME nor HOME is set.
[[nodiscard]] std::optional<BackupStore> userBackupStore(const std::string& statePath, std::ostream& err);

} // namespace quelmar::cli
