// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// JSON text for what quelmar-state prints.
#pragma once

#include <string>
#include <string_view>

namespace quelmar::cli {

/// A JSON string literal, quotes included, for any text, always valid UTF-8:
/// quotes and backslashes escaped, control characters (C0, DEL and C1) as
/// \u00XX, other characters as they are. A path may hold bytes that are not
/// UTF-8; each such byte 0xXY is written as \udcXY, a lone surrogate that no
/// UTF-8 text can hold, so two different names never print the same, and a
/// reader that maps those back (Python's "surrogateescape", for one) gets
/// the exact bytes.
[[nodiscard]] std::string jsonString(std::string_view text);

} // namespace quelmar::cli
