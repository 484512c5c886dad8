// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading UTF-8 one character at a time, telling characters from bytes that
// are not part of any: file names on Linux are bytes, not text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quelmar::cli {

/// One step through a text: a character, or one byte that begins none.
struct Utf8Step {
    char32_t character = 0; ///< the character, when valid
    std::size_t length = 1; ///< bytes taken: the character's, or 1
    bool valid = false;     ///< false for a byte that is not part of a valid character
};

/// The character at `at`, in the strict form: no overlong forms, no
/// surrogates, nothing above U+10FFFF.
[[nodiscard]] Utf8Step utf8StepAt(std::string_view text, std::size_t at);

} // namespace quelmar::cli
