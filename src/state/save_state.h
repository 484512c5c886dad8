// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing the editor's values back into a save state, in place.
//
// A save is all or nothing. Every text is converted and checked first; if any
// is refused, the file is not even opened. Then the file is opened once and
// locked against other writers, the bytes about to be overwritten are read,
// and each region of nearby fields is written with one system call while the
// termination signals wait; if a write fails, the old bytes go back, so a
// save never leaves half its values behind. The writes are synced to the disk
// before the save counts as done. Nothing outside the field map is changed.
#pragma once

#include "backup_store.h"
#include "byte_file.h"
#include "field_map.h"
#include "state_values.h"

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

/// Bytes to put at a 0-based offset.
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

struct SavePlan {
    std::vector<ByteWrite> writes;      ///< empty when anything was refused
    std::vector<std::string> refusals;  ///< "Character 2 - Power: \"70000\" is above 65535"

    [[nodiscard]] bool ok() const { return refusals.empty(); }
    /// The smallest file length that can take every write.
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
    /// after every check, before its first byte changes; a copy that cannot
    /// be kept refuses the save (FileProblem::BackupFailed). Only a save that
    /// changes at least one byte keeps one; after it, the oldest copies
    /// beyond BackupStore::kKept go. None when null.
    BackupStore* backups = nullptr;
    /// Refuses a file of any other length: a restore puts a whole file back.
    std::optional<std::int64_t> exactSize;
};

struct SaveResult {
    std::vector<std::string> refusals; ///< texts that could not be stored; the file was not opened
    std::optional<FileError> error;    ///< the file could not be written; fileUnchanged says whether it is as it was
    /// When SaveOptions::expected was given and the file's values differ from
    /// it: what the file holds now. Nothing was written.
    std::optional<StateValues> changedOnDisk;
    /// Whether the file's bytes changed: false when it already held every value.
    bool changedBytes = false;

    [[nodiscard]] bool ok() const { return refusals.empty() && !error.has_value() && !changedOnDisk.has_value(); }
};

/// Writes a plan through one open file, as one system call per run of
/// nearby bytes (a region: the party's and the battle's values are one, the
/// item storage another), so that no kill can leave a region half written:
/// - takes an exclusive lock on the file (waiting up to options.lockWait),
///   then measures the file again and refuses one that is too short;
/// - reads each region as the file holds it now and lays the new bytes over
///   it, so the bytes between fields are written back as they are;
/// - holds off the termination signals from the first write until the
///   writes are synced to the disk, or undone after a failed write;
/// - undoes a failed write by putting back the bytes read under the lock,
///   then reads the regions back to say truthfully whether the file is as it was.
/// Does not close the file.
[[nodiscard]] SaveResult commitWrites(ByteFile& file, const std::vector<ByteWrite>& writes,
                                      const std::string& path, const SaveOptions& options = {});

/// commitWrites without options, for callers that only want to know what failed.
[[nodiscard]] std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes,
                                                   const std::string& path);

/// Plans the save, then opens the existing file once, commits the plan and
/// closes the file, reporting a failed close (a late write error) as a save
/// that may not have reached the disk.
[[nodiscard]] SaveResult saveState(const std::string& path, const SaveRequest& request,
                                   const SaveOptions& options = {});

/// Writes `wholeFile` (a backup's bytes) back into the existing file at
/// `path`, in place, through the same locked, synced, all-or-nothing write as
/// a save. The file must be exactly as long as the bytes.
[[nodiscard]] SaveResult restoreState(const std::string& path, std::span<const std::uint8_t> wholeFile,
                                      const SaveOptions& options = {});

/// Whether a plan would change any of the bytes a load read. A write that
/// reaches beyond them counts as a change.
[[nodiscard]] bool planChangesBytes(const SavePlan& plan, std::span<const ByteSpan> bytesRead);

} // namespace quelmar
