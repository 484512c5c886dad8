// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing the editor's values back into a save state.
//
// A save is all or nothing. Every text is converted and checked first; if any
// is refused, the file is not even opened. Then the file is opened once and
// locked against other writers, and what kind of state it is decides how
// the game memory is written:
// - where the game memory lies uncompressed at a fixed place (ZSNES, plain
//   RetroArch, Snes9x and mednafen states), in place: the bytes about to be
//   overwritten are read, the whole file is kept as a backup together with
//   a record of the write (write_journal.h), and each region of nearby
//   fields is written with one system call while signals wait; if a write
//   fails, the old bytes go back, and if the program is killed half-way,
//   the next open puts the backup back (save_repair.h), so a save never
//   leaves half its values behind;
// - in a compressed file, whole: the file is decoded, the values laid over
//   its game memory, and the same container with the same compression
//   written beside it, synced and renamed over it (file_replacement.h).
// Either way the save is on the disk before it counts as done, the file is
// checked to be still the one written, and nothing outside the field map is
// changed.
#pragma once

#include "state/game/field_map.h"
#include "state/game/state_values.h"
#include "state/os/byte_file.h"
#include "state/store/backup_store.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar {

/// The text a user left in one field's control.
struct FieldEdit {
    const Field* field = nullptr;
    std::string text;
    /// For a spell slot that shows "Unknown": the code it was loaded with,
    /// written back unchanged since the text carries no code.
    std::optional<std::uint8_t> keptSpellCode;
};

/// The edit that writes a loaded value back unchanged, as the editor shows
/// it: the decimal text, a spell slot's list entry, or "Unknown" together
/// with the code it was loaded with.
[[nodiscard]] FieldEdit unchangedEdit(const FieldValue& loaded);

/// What one save writes. Fields without an edit keep their bytes.
struct SaveRequest {
    std::vector<FieldEdit> edits;
    std::array<bool, kCharacterCount> maxExperience{};
    std::array<bool, kEnemyCount> killEnemy{};
    bool fillItemStorage = false;
};

/// Bytes to put at a 0-based offset: in a plan, an address in the game
/// memory; for commitWrites, an offset in the file.
using ByteWrite = ByteSpan;

/// A field's bytes, or why its text cannot be stored.
struct ConvertedField {
    std::vector<std::uint8_t> bytes; ///< empty when refused
    std::string refusal;             ///< e.g. "\"70000\" is above 65535"

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Converts one edited text into the bytes its field stores:
/// - byte fields: the whole text must be a number that rounds to 0..255;
/// - 16-bit fields: the number the text begins with, rounded, 0..65535
///   ("12abc" is 12, empty is 0);
/// - gold: the same, within the signed 32-bit range, little-endian;
/// - spell slots: spellCodeForText ("24-Heal 1", "heal 1" and "24" are 24,
///   "199" is 199; anything else is refused), or the kept code of a slot that
///   still shows "Unknown".
/// Rounding sends a half to the even neighbour.
[[nodiscard]] ConvertedField convertFieldText(const FieldEdit& edit);

/// The number a typed number field (a byte, a 16-bit word or the gold) stores
/// for its text by convertFieldText, or nothing when the text is refused or
/// the field is no typed number.
[[nodiscard]] std::optional<std::int64_t> storedNumber(const FieldEdit& edit);

/// Whether a typed number field's text says plainly what it stores: an
/// optional sign and decimal digits, nothing else, within the field's range.
/// Any other text that a save still accepts ("12abc", "2.5", an empty box)
/// is stored by the forgiving rule above, which the editor asks about first.
[[nodiscard]] bool isPlainNumberText(const FieldEdit& edit);

struct SavePlan {
    std::vector<ByteWrite> writes;      ///< by game memory address; empty when anything was refused
    std::vector<std::string> refusals;  ///< "Character 2 - Power: \"70000\" is above 65535"

    [[nodiscard]] bool ok() const { return refusals.empty(); }
    /// The smallest game memory that can take every write.
    [[nodiscard]] std::int64_t requiredSize() const;
};

/// Converts and checks everything a save would write, touching no file.
[[nodiscard]] SavePlan planSave(const SaveRequest& request);

/// What a save does besides writing.
struct SaveOptions {
    /// How long to wait for another program that holds a lock on the file.
    std::chrono::milliseconds lockWait = kDefaultLockWait;
    /// The values the caller loaded and showed. When given, a file whose
    /// fields hold other values by the time of the save (the emulator saved
    /// the slot again meanwhile) is not written: see SaveResult::changedOnDisk.
    const StateValues* expected = nullptr;
    /// Where to keep a copy of the whole file, read under the save's lock
    /// after every check, before its first byte changes, and the record that
    /// lets the next open put it back should the save be killed half-way; a
    /// copy that cannot be kept refuses the save (FileProblem::BackupFailed).
    /// Only a save that changes at least one byte keeps one; after it, the
    /// oldest copies beyond BackupStore::kKept go. None when null: then a
    /// kill between two regions' writes can leave the first written alone.
    BackupStore* backups = nullptr;
    /// Refuses a file of any other length: a restore puts a whole file back.
    std::optional<std::int64_t> exactSize;
    /// Where the game memory begins in the file, for commitWrites's checks
    /// of the file's length and of the values on disk (its writes are file
    /// offsets already); saveState finds it in the file.
    std::int64_t memoryOffset = kZsnesWramOffset;
    /// Which state of a file that holds several to write (see decodeState:
    /// "Quick/Slot 1", "1", "Managed/NAME" in a bsnes .bsz archive). A save
    /// into one rewrites only that state's member and keeps every other
    /// member's bytes; the backup is of the whole file. Empty: the file's
    /// only state.
    std::string slot;
};

struct SaveResult {
    std::vector<std::string> refusals; ///< texts that could not be stored; the file was not opened
    std::optional<FileError> error;    ///< the file could not be written; fileUnchanged says whether it is as it was
    /// When SaveOptions::expected was given and the file's values differ from
    /// it: what the file holds now. Nothing was written.
    std::optional<StateValues> changedOnDisk;
    /// Whether the file's bytes changed: false when it already held every value.
    bool changedBytes = false;
    /// The file system keeps no locks, so the save went ahead without one:
    /// another program could have written at the same moment. The caller
    /// tells the user.
    bool unlocked = false;

    [[nodiscard]] bool ok() const { return refusals.empty() && !error.has_value() && !changedOnDisk.has_value(); }
};

/// A save (or restore) that failed as `error` says, with nothing else to
/// report: no refusals, no change on disk to ask about, no bytes changed.
[[nodiscard]] SaveResult failedSave(FileError error);

/// A plan's writes moved from game memory addresses to offsets in a file
/// whose game memory begins at `memoryOffset`.
[[nodiscard]] std::vector<ByteWrite> writesInFile(std::vector<ByteWrite> memoryWrites, std::int64_t memoryOffset);

/// Takes `file`'s exclusive lock before a write, waiting up to `wait` for
/// another holder. Nothing when the write may go ahead, with `unlocked` set
/// when the file system keeps no locks (which the user is told, not refused);
/// else the error that refuses the write, nothing written.
[[nodiscard]] std::optional<FileError> lockForWriting(ByteFile& file, const std::string& path,
                                                      std::chrono::milliseconds wait, bool& unlocked);

/// Writes file offsets (see writesInFile) through one open file, as one system call per run of
/// nearby bytes (a region: the party's and the battle's values are one, the
/// item storage another), so that no kill can leave a region half written:
/// - takes an exclusive lock on the file (waiting up to options.lockWait),
///   then measures the file again and refuses one that is too short or
///   larger than any save state (kMaxStateSize);
/// - reads each region as the file holds it now and lays the new bytes over
///   it, so the bytes between fields are written back as they are;
/// - holds off signals from the backup until the writes are synced to the
///   disk, or undone after a failed write;
/// - with options.backups, keeps the backup and the record of the write
///   before the first write, and lets the record go after the sync;
/// - refuses to write past the end of a file cut short meanwhile by a
///   program that takes no lock;
/// - undoes a failed write by putting back the bytes read under the lock,
///   syncs, then reads the regions back to say truthfully whether the file
///   is as it was;
/// - after the sync, checks that the path still names the file written, as
///   long as it was (see unlocked_change.h).
/// Does not close the file.
[[nodiscard]] SaveResult commitWrites(ByteFile& file, const std::vector<ByteWrite>& writes,
                                      const std::string& path, const SaveOptions& options = {});

/// commitWrites without options, for callers that only want to know what failed.
[[nodiscard]] std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes,
                                                   const std::string& path);

/// Closes the file a save wrote through, reporting a failed close after the
/// save changed bytes (a late write error) as a save that may not have
/// reached the disk.
[[nodiscard]] SaveResult closeAfter(ByteFile& file, SaveResult result, const std::string& path);

/// commitWrites, then closes the file: a close that fails after the save
/// changed bytes (a late write error) is reported as a save that may not have
/// reached the disk, as saveState and restoreState close theirs.
[[nodiscard]] SaveResult commitAndClose(ByteFile& file, const std::vector<ByteWrite>& writes,
                                        const std::string& path, const SaveOptions& options = {});

/// Plans the save, then opens the existing file once, locks it, and writes
/// the plan into its game memory: in place (commitWrites) or, for a
/// compressed file, by replacing it whole. Closes the file, reporting a
/// failed close (a late write error) as a save that may not have reached the
/// disk. A file that another program renamed a new one over while the save
/// waited for its lock is opened again. A file that is not a save state the
/// editor can edit is refused with a reason that says what it is.
[[nodiscard]] SaveResult saveState(const std::string& path, const SaveRequest& request,
                                   const SaveOptions& options = {});

/// Whether a plan would change any of the bytes a load read. A write that
/// reaches beyond them counts as a change.
[[nodiscard]] bool planChangesBytes(const SavePlan& plan, std::span<const ByteSpan> bytesRead);

} // namespace quelmar
