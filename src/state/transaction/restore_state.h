// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing a backup back into its save state, in place.
//
// A restore writes the whole file, so it goes in pieces of bounded size
// (memory stays small however long the file) under the same lock, signal
// hold and record of the write as a save: a kill half-way is put right at
// the next open (save_repair.h). The backup is read only through its checked
// folder, and only after its checksum has been found to match.
#pragma once

#include "save_state.h"
#include "state/os/byte_file.h"
#include "state/os/file_place.h"
#include "state/store/backup_store.h"

#include <chrono>
#include <string>
#include <string_view>

namespace quelmar {

/// Writes `backup` (one of `store`'s backups of this file, as list() gives
/// it) back into the existing file at `path`, which must be exactly as long:
/// checks the backup's checksum, takes the file's exclusive lock, keeps a
/// backup of what the file holds with the record of the write, writes the
/// backup's bytes in pieces, syncs, lets the record go and checks that the
/// file is still the one written. A file that already holds the backup's
/// bytes is not written (changedBytes false). A failed write is undone from
/// the backup just kept and read back, as a save's would be.
///
/// With a `slot` (a bsnes .bsz archive's "Quick/Slot 1", "1", "Managed/NAME"),
/// only that state is put back: the file is replaced whole by itself with
/// that slot's member as the backup holds it, byte for byte, every other
/// state left as the file holds it now. The backup must hold the slot.
[[nodiscard]] SaveResult restoreState(const std::string& path, BackupStore& store, const BackupEntry& backup,
                                      std::chrono::milliseconds lockWait = kDefaultLockWait,
                                      std::string_view slot = {});

/// The same through a file already open (tests use this to make a write
/// fail, or kill the program in the middle of one), reached through `place`
/// when given (a compressed file is replaced through its folder; without a
/// place, the folder of `path` is opened and must still hold the file).
/// Does not close the file.
[[nodiscard]] SaveResult commitRestore(ByteFile& file, BackupStore& store, const BackupEntry& backup,
                                       const std::string& path, std::chrono::milliseconds lockWait = kDefaultLockWait,
                                       const FilePlace* place = nullptr, std::string_view slot = {});

} // namespace quelmar
