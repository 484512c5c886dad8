// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Copying a whole save state to another file, for Save As.
#pragma once

#include "backup_store.h"
#include "state_values.h"

#include <optional>
#include <string>

namespace quelmar {

/// Copies the save state at `from` to `to`: reads it whole under a shared
/// lock, then writes the bytes into `to` under an exclusive lock, synced. A
/// missing `to` is created (with the usual rights for new files); an existing
/// one is written in place and cut to the new length, so that its links,
/// owner and rights stay. Copying a file onto itself leaves it alone.
///
/// With `backups`, an existing `to` that the copy changes is first kept in
/// its own history, as a save keeps its file (read under the copy's lock);
/// if that copy cannot be kept, nothing is written and the error says
/// FileProblem::BackupFailed.
[[nodiscard]] std::optional<FileError> copyStateFile(const std::string& from, const std::string& to,
                                                     BackupStore* backups = nullptr);

} // namespace quelmar
