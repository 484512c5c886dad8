// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The words every failure of the core shares, so that a message reads the
// same whichever step failed.
#pragma once

#include <string>
#include <system_error>

namespace quelmar {

/// The system's words for an errno value: "No space left on device".
[[nodiscard]] inline std::string systemMessage(int error)
{
    return std::system_category().message(error);
}

/// "REASON; nothing was written": a write refused or failed before it
/// changed a byte.
[[nodiscard]] inline std::string notWritten(const std::string& reason)
{
    return reason + "; nothing was written";
}

} // namespace quelmar
