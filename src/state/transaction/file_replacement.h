// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Replacing a whole file at once, for the writes that cannot go in place:
// a compressed save state changes as a whole when one value changes, and
// Save As puts another file in the place of the one chosen.
#pragma once

#include "state/game/state_values.h"
#include "state/os/byte_file.h"
#include "state/os/file_place.h"
#include "state/store/backup_disk.h"
#include "state/store/backup_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quelmar {

/// The file a replacement takes the place of: open, locked, reached through
/// `place`, and what was read from it under the lock.
struct ReplacedFile {
    const FilePlace& place;
    ByteFile& file;
    std::span<const std::uint8_t> bytesRead;
};

/// Replaces `old` by a new file that holds `bytes`: written beside it in its
/// folder under a hidden temporary name (".NAME.quelmar-XXXXXX"), given the
/// old file's group and mode, synced, then swapped with it in one step
/// (renameat2 with RENAME_EXCHANGE), all through the folder opened with the
/// file and through `disk`, while the termination signals wait.
///
/// What the swap took out of the name must be the very file that was read,
/// holding the very bytes read: an emulator that renamed a new save over the
/// name, or rewrote the file in place, after the read, would otherwise lose
/// that save. If it is not, the swap is undone, the emulator's file keeps its
/// name untouched, and the save fails saying so. Else the old file's name
/// goes and the folder is synced. Other hard links keep the old file.
///
/// Until the swap, a failure leaves the old file as it was and no
/// temporary file behind ("...; nothing was written"); a failure to sync the
/// folder after it leaves the new file in place but perhaps not yet on the
/// disk, and says so (FileError::fileUnchanged is false then). A file that
/// belongs to someone else is refused, by root too, since the new file would
/// change hands; `whyOwner` ends that message, saying why the file is
/// replaced as a whole. `path` is the name the user gave, for messages.
[[nodiscard]] std::optional<FileError>
replaceFile(const ReplacedFile& old, const std::string& path, std::span<const std::uint8_t> bytes, BackupDisk& disk,
            std::string_view whyOwner = "a compressed save state is replaced as a whole, so only its owner can save it");

/// Removes the hidden copies (".NAME.quelmar-XXXXXX") that a compressed
/// save or restore killed before it finished left beside the save state at
/// `statePath`: each only when its save is over (its lock is free), it is a
/// regular file of the user's, and it holds nothing that exists nowhere
/// else: the file the save swapped out, which a backup holds, or a new file
/// that never took the name, beside the very file the newest backup holds.
/// Anything else (an emulator's save caught in a swap being undone) stays.
void removeLeftoverCopies(const BackupStore& store, const std::string& statePath);

/// The temporary name replaceFile gives the new file of `name`, with
/// `suffix` for its six random letters; a name left by a kill starts the same.
[[nodiscard]] std::string temporaryNameFor(const std::string& name, std::string_view suffix = "XXXXXX");

} // namespace quelmar
