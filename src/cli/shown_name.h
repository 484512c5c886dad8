// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File names and messages as quelmar-state prints them to a terminal.
//
// A file name may hold any byte but "/" and NUL: an escape sequence in a
// crafted name would reach the terminal and could move the cursor, retitle
// the window or worse. So control characters (C0, DEL, C1) and bytes that are
// not UTF-8 never go out raw.
#pragma once

#include <string>
#include <string_view>

namespace quelmar::cli {

/// A path as printed: unchanged when it holds nothing to escape; otherwise
/// quoted the way `ls` quotes such a name, which a shell reads back as the
/// same bytes: 'slot'$'\033''[31m.zst'.
[[nodiscard]] std::string shownPath(std::string_view path);

/// A message as printed: each byte to escape becomes \ooo (its octal value),
/// the rest is unchanged, so a path quoted inside a reason stays readable.
[[nodiscard]] std::string shownText(std::string_view text);

} // namespace quelmar::cli
