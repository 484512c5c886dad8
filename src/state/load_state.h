// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a save state's fields.
#pragma once

#include "byte_file.h"
#include "state_values.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace quelmar {

struct LoadResult {
    StateValues values;              ///< filled only when error is empty
    std::optional<FileError> error;  ///< why nothing was loaded

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// Opens the file read-only, reads every field with a single read of the
/// bytes they span, and closes it. The file is never created or changed. A
/// missing, unreadable or too short file is an error and nothing is loaded.
[[nodiscard]] LoadResult loadState(const std::string& path);

/// The same, from a file that is already open (tests and fuzzing use this).
[[nodiscard]] LoadResult loadState(ByteFile& file, const std::string& path);

/// How many bytes a load reads: positions kCharacterBase..kLastLoadedPosition.
inline constexpr std::size_t kLoadedByteCount = kLastLoadedPosition - kCharacterBase + 1;

/// Decodes the fields from the bytes of positions kCharacterBase..kLastLoadedPosition.
[[nodiscard]] StateValues decodeLoadedBytes(std::span<const std::uint8_t, kLoadedByteCount> bytes);

} // namespace quelmar
