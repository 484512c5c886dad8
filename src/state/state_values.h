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

/// Why a file could not be read or written: the path as given and the reason
/// in the system's words, or ours when the system had none.
struct FileError {
    std::string path;
    std::string reason;
};

} // namespace quelmar
