// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The values of one save state as the editor shows them.
#pragma once

#include "field_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

/// A field and the number stored for it: the byte, the unsigned word, the
/// signed gold, or the raw spell code.
struct FieldValue {
    const Field* field = nullptr;
    std::int64_t value = 0;
};

/// Every field a load reads, in load order (see loadOrder()).
struct StateValues {
    std::vector<FieldValue> fields;

    /// The value of the field with the given script name, if it was loaded.
    [[nodiscard]] std::optional<std::int64_t> valueOf(std::string_view name) const;
};

/// What kind of trouble a FileError reports, where a caller words it its own
/// way (naming its own switch or option) or offers a way out.
enum class FileProblem : std::uint8_t {
    Other,
    InUse,                  ///< another program held a lock on the file for the whole wait
    TooShortForItemStorage, ///< long enough for every field, too short to fill the item storage
    BackupFailed,           ///< the copy a save keeps first could not be made; nothing was written
};

/// Why a file could not be read or written: the path as given and the reason
/// in the system's words, or ours when the system had none.
struct FileError {
    std::string path;
    std::string reason;
    FileProblem problem = FileProblem::Other;
    /// False only when the file may no longer be as it was before: a write
    /// and putting the old bytes back both failed, or the save was written
    /// but may not have reached the disk. The reason then says which.
    bool fileUnchanged = true;
};

/// Bytes of a file at a 0-based offset: what a load read, or what a save writes.
struct ByteSpan {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;

    /// The offset just after the last byte.
    [[nodiscard]] std::int64_t end() const { return offset + static_cast<std::int64_t>(bytes.size()); }

    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

} // namespace quelmar
