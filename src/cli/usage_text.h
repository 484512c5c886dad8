// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What quelmar-state prints for --help and --version.
#pragma once

#include <string>
#include <string_view>

namespace quelmar::cli {

inline constexpr std::string_view kProgramName = "quelmar-state";

/// The full help: commands, options, fields and exit statuses.
[[nodiscard]] std::string usageText();

/// "quelmar-state 1.0.0", the project's version.
[[nodiscard]] std::string versionText();

} // namespace quelmar::cli
