// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing the editor's values back into a save state, in place.
//
// A save is all or nothing. Every text is converted and checked first; if any
// is refused, the file is not even opened. Then the file is opened once, the
// bytes about to be overwritten are read, and the new bytes written; if a
// write fails, the old bytes go back, so a save never leaves half its values
// behind. Nothing outside the field map is ever written.
#pragma once

#include "byte_file.h"
#include "field_map.h"
#include "state_values.h"

#include <array>
#include <cstdint>
#include <optional>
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
struct ByteWrite {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const ByteWrite&, const ByteWrite&) = default;
};

/// A field's bytes, or why its text cannot be stored.
struct ConvertedField {
    std::vector<std::uint8_t> bytes; ///< empty when refused
    std::string refusal;             ///< e.g. "70000 is above 65535"

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Converts one edited text into the bytes its field stores:
/// - byte fields: the whole text must be a number that rounds to 0..255;
/// - 16-bit fields: the number the text begins with, rounded, 0..65535
///   ("12abc" is 12, empty is 0);
/// - gold: the same, within the signed 32-bit range, little-endian;
/// - spell slots: the number the first two characters begin with ("12-F Bird"
///   is 12, "123" is 12, empty is 0), or the kept code of an "Unknown" slot.
/// Rounding sends a half to the even neighbour.
[[nodiscard]] ConvertedField convertFieldText(const FieldEdit& edit);

struct SavePlan {
    std::vector<ByteWrite> writes;      ///< empty when anything was refused
    std::vector<std::string> refusals;  ///< "Character 2 - Power: 70000 is above 65535"

    [[nodiscard]] bool ok() const { return refusals.empty(); }
    /// The smallest file length that can take every write.
    [[nodiscard]] std::int64_t requiredSize() const;
};

/// Converts and checks everything a save would write, touching no file.
[[nodiscard]] SavePlan planSave(const SaveRequest& request);

/// Writes all bytes through one open file, after reading what they replace;
/// on a failed write the replaced bytes are put back. Refuses a file shorter
/// than the writes need.
[[nodiscard]] std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes,
                                                   const std::string& path);

struct SaveResult {
    std::vector<std::string> refusals; ///< texts that could not be stored; the file was not opened
    std::optional<FileError> error;    ///< the file could not be written; it is as it was

    [[nodiscard]] bool ok() const { return refusals.empty() && !error.has_value(); }
};

/// Plans the save, then opens the existing file once and applies it.
[[nodiscard]] SaveResult saveState(const std::string& path, const SaveRequest& request);

} // namespace quelmar
