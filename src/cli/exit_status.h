// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What quelmar-state's exit status tells a calling script.
#pragma once

namespace quelmar::cli {

enum class ExitStatus : int {
    Success = 0,
    FileError = 1,  ///< the file could not be read or written; it is as it was
    UsageError = 2, ///< the command line was refused before the file was touched
};

} // namespace quelmar::cli
