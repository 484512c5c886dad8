// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// JSON text for what quelmar-state prints.
#pragma once

#include <string>
#include <string_view>

namespace quelmar::cli {

/// A JSON string literal, quotes included, for any text: a path may hold
/// quotes, control characters or bytes that are not UTF-8 (those become
/// U+FFFD, since JSON text must be UTF-8).
[[nodiscard]] std::string jsonString(std::string_view text);

} // namespace quelmar::cli
