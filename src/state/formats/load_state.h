// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a save state's fields from the game memory of any emulator's file.
#pragma once

#include "state_decoder.h"
#include "state_format.h"
#include "state/game/state_values.h"
#include "state/os/byte_file.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

struct LoadResult {
    StateValues values;              ///< filled only when error is empty
    /// The game memory the load read, by address: the party's and the
    /// battle's values, the experience fields and kill markers (as far as a
    /// short ZSNES file reaches), and the item storage when the file holds
    /// it. A caller compares a save against them to tell whether it would
    /// change anything (planChangesBytes).
    std::vector<ByteSpan> bytesRead;
    std::optional<FileError> error;  ///< why nothing was loaded
    /// What kind of state the file is. Last, so that a result built as
    /// {values, bytesRead, error} means what it did.
    StateFormat format;
    /// Which state of a file that holds several was loaded ("Quick/Slot 1"
    /// in a bsnes .bsz archive, also when none was named and the archive
    /// holds only it); empty for a file of one state.
    std::string slot;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// Opens the file read-only, holds a shared lock while it reads (so that it
/// never sees half of another program's save), and closes it. A ZSNES state
/// is read with one read of the bytes the fields span and one more of the
/// item storage, after a look at its first bytes; any other format is read
/// whole and its game memory found in it. The file is never created or
/// changed. A missing, unreadable, too short, too large, busy, damaged or unsupported
/// file is an error, whose reason says what the file is, and nothing is loaded.
/// `slot` chooses one state of a file that holds several (see decodeState).
[[nodiscard]] LoadResult loadState(const std::string& path, std::chrono::milliseconds lockWait = kDefaultLockWait,
                                   std::string_view slot = {});

/// The same, from a file that is already open (tests and fuzzing use this).
[[nodiscard]] LoadResult loadState(ByteFile& file, const std::string& path,
                                   std::chrono::milliseconds lockWait = kDefaultLockWait,
                                   std::string_view slot = {});

/// The whole game memory of a save state.
struct GameMemoryResult {
    StateFormat format;
    std::vector<std::uint8_t> memory; ///< WRAM from $7E0000: kGameMemorySize bytes, fewer in a short ZSNES file
    std::optional<FileError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// Reads the file under a shared lock and gives its game memory, whatever
/// the emulator's container: what tests and tools compare across formats.
/// `slot` chooses one state of a file that holds several (see decodeState).
[[nodiscard]] GameMemoryResult readGameMemory(const std::string& path,
                                              std::chrono::milliseconds lockWait = kDefaultLockWait,
                                              std::string_view slot = {});

/// Why the open file is not a save state this editor reads, or nothing when
/// it is one. It is judged by its own format, as a load judges it: a ZSNES
/// state by its header and length, any other by decoding it whole; `slot`
/// chooses one state of a file that holds several. A restore asks this of
/// a backup before putting it back. No lock is taken.
[[nodiscard]] std::optional<std::string> stateRefusal(ByteFile& file, std::string_view slot = {});

/// The slots of a save state file, or why it cannot be read.
struct SlotsResult {
    std::vector<StateSlot> entries; ///< in the file's order; empty for a file that holds one state
    std::optional<FileError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// The states a file holds that a slot chooses: each state of a standalone
/// bsnes .bsz archive ("Quick/Slot 1", "Quick/Undo", "Managed/NAME", in the
/// archive's order, with the short name and date of each), found without
/// decoding them. A file of any other format holds one state and takes no
/// slot: the list is empty. Reads the file under a shared lock; a missing,
/// unreadable, busy, too large or damaged archive is an error. Whether a
/// listed slot decodes is for loadState to say.
[[nodiscard]] SlotsResult listStateSlots(const std::string& path,
                                         std::chrono::milliseconds lockWait = kDefaultLockWait);

/// How many bytes hold the loaded fields: game memory kCharacterAddress..kLoadedEnd.
inline constexpr std::size_t kLoadedByteCount = kLoadedEnd - kCharacterAddress;

/// Decodes the fields from the game memory kCharacterAddress..kLoadedEnd.
[[nodiscard]] StateValues decodeLoadedBytes(std::span<const std::uint8_t, kLoadedByteCount> bytes);

/// The values in a game memory, or nothing when it is too short to hold every loaded field.
[[nodiscard]] std::optional<StateValues> valuesOfGameMemory(std::span<const std::uint8_t> memory);

/// The reason given for a file shorter than any save state: "the file is N
/// bytes long, too short for a save state (at least 11161 bytes)".
[[nodiscard]] std::string tooShortForAStateReason(std::int64_t size);

/// The largest file taken for a save state: 64 MiB. A state of a 16-bit
/// console is a few hundred kilobytes, in any emulator's container; a larger
/// file is something else, and a save would copy all of it for its backup.
inline constexpr std::int64_t kMaxStateSize = std::int64_t{64} * 1024 * 1024;

/// The reason given for a file larger than kMaxStateSize: "the file is N
/// bytes long, larger than any save state (at most 67108864 bytes)".
[[nodiscard]] std::string tooLargeForAStateReason(std::int64_t size);

/// The reason given when another program holds a lock on the file for the whole wait.
[[nodiscard]] std::string inUseReason(std::string_view whatWasNotDone);

} // namespace quelmar
