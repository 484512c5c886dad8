// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Copying a whole save state to another file, for Save As.
#pragma once

#include "state/game/state_values.h"
#include "state/store/backup_store.h"

#include <optional>
#include <string>

namespace quelmar {

/// Copies the save state at `from` to `to`: reads it whole under a shared
/// lock, then writes it.
/// - An existing `to` is locked, then replaced by a new file written beside
///   it, synced and renamed over it, so no kill leaves it holding part of
///   the copy. The new file gets the old one's owner and rights (one owned
///   by someone else is refused); a symbolic link stays and its target is
///   replaced; other hard links keep the old file.
/// - A missing `to` is created with the usual rights for new files (through
///   a symbolic link to a file not there yet, that file), only if nothing
///   else took the name meanwhile. A kill while it is written can leave it
///   short; nothing else is lost then.
/// - Copying a file onto itself, under any of its names, leaves it alone.
///
/// With `backups`, an existing `to` that the copy changes is first kept in
/// its own history, as a save keeps its file (read under the copy's lock);
/// if that copy cannot be kept, nothing is written and the error says
/// FileProblem::BackupFailed.
[[nodiscard]] std::optional<FileError> copyStateFile(const std::string& from, const std::string& to,
                                                     BackupStore* backups = nullptr);

} // namespace quelmar
