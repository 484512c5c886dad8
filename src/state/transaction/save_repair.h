// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Putting right a save or restore that was killed half-way.
//
// The editor and quelmar-state call this whenever they open a save state.
// It finds the record a write leaves in the store until its final sync
// (write_journal.h) and, under the file's lock, looks at what the file holds:
// - everything the write meant to put there: the write was whole, and only
//   its record goes, quietly;
// - nothing but bytes from before the write and bytes of the write, mixed:
//   the backup of the file from before the write is put back, and the user
//   is told so;
// - anything else (another program wrote the file since): it is left as it
//   is, and the user is told which backup holds it as it was.
#pragma once

#include "state/store/backup_store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmar {

enum class RepairOutcome : std::uint8_t {
    NothingToDo,  ///< no interrupted write of this file was found
    WasWhole,     ///< the write had put everything there; only its record went
    PutBack,      ///< the file held part of the write; it is as it was before the write again
    LeftChanged,  ///< the file holds other bytes; it was left as it is
    LeftReplaced, ///< another file has this name now; it was left as it is
    Failed,       ///< it could not be looked at or put back (see error); the record stays when trying again may help
};

struct SaveRepair {
    RepairOutcome outcome = RepairOutcome::NothingToDo;
    /// The backup holding the file as it was before the interrupted write,
    /// numbered as `quelmar-state backups` lists them; 0 when it is gone.
    std::size_t backupNumber = 0;
    std::optional<FileError> error; ///< with Failed

    /// Whether the user is to be told.
    [[nodiscard]] bool tellsSomething() const
    {
        return outcome != RepairOutcome::NothingToDo && outcome != RepairOutcome::WasWhole;
    }
};

/// Looks for an interrupted write of the save state at `statePath` in
/// `store` and puts it right as described above. A store that is missing or
/// not safe to use holds no record to trust: nothing to do.
[[nodiscard]] SaveRepair repairInterruptedSave(const BackupStore& store, const std::string& statePath,
                                               std::chrono::milliseconds lockWait = kDefaultLockWait);

/// What to tell the user, naming the file as `shownName`: "The last save to
/// slot.zst was interrupted; it has been put back as it was before that
/// save". Empty when there is nothing to tell.
[[nodiscard]] std::string repairMessage(const SaveRepair& repair, std::string_view shownName);

} // namespace quelmar
