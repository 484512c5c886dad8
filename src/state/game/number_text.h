// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the editor reads numbers that users type, and the hexadecimal helpers
// that turn stored words into what the editor shows.
//
// Users type into plain text boxes, so a value is "the number the text begins
// with": "12abc" is 12 and "abc" is 0. This is deliberately not strtod: that
// would also accept hexadecimal, "inf", "nan" and the locale's decimal comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelmar {

/// The number a text begins with, and how much of the text it took.
struct LeadingNumber {
    double value = 0.0;       ///< 0 when the text begins with no number
    std::size_t consumed = 0; ///< characters read, blanks included
    bool hasDigits = false;   ///< false when the text begins with no number
};

/// Reads the decimal number a text begins with: blanks (spaces and tabs) are
/// skipped anywhere, then an optional sign, digits with at most one ".", and
/// an optional exponent ("e" or "E", optional sign, digits). Reading stops at
/// the first character that cannot continue the number. A number too large
/// for a double is +/- infinity.
[[nodiscard]] LeadingNumber readLeadingNumber(std::string_view text);

/// Shorthand for readLeadingNumber(text).value.
[[nodiscard]] double leadingNumberValue(std::string_view text);

/// The whole text as one decimal number (surrounding blanks allowed), or
/// nothing when the text is empty or has anything after the number.
[[nodiscard]] std::optional<double> wholeNumberValue(std::string_view text);

/// A text that is nothing but an optional sign and decimal digits (leading
/// zeros allowed, no blanks), as a number; nothing for anything else. This is
/// how a number is written out plainly, without relying on the forgiving
/// reading above. A number too long to read is held to +/- 10^18, beyond
/// every field's range.
[[nodiscard]] std::optional<std::int64_t> plainWholeNumber(std::string_view text);

/// Rounds to the nearest whole number, a half going to the even neighbour
/// (2.5 gives 2, 3.5 gives 4). Infinities and NaN are returned unchanged.
[[nodiscard]] double roundHalfEven(double value);

/// Parses up to eight hexadecimal digits, with an optional "&H" prefix, into
/// 0..4294967295. Longer text keeps its last eight characters; text with any
/// other character is worth 0.
[[nodiscard]] std::uint64_t hexToValue(std::string_view text);

/// The unsigned value 0..65535 of a signed 16-bit word as read from the file.
[[nodiscard]] std::uint32_t wordToValue(std::int16_t word);

} // namespace quelmar
