// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What quelmar-state's exit status tells a calling script.
#pragma once

namespace quelmar::cli {

enum class ExitStatus : int {
    Success = 0,
    FileError = 1,  ///< the file could not be read or written; it is as it was
    UsageError = 2, ///< the command line was refused before the file was touched

    // diff answers the way a comparison does: "different" is an answer, not
    // a failure, so trouble of any kind has a status of its own.
    Same = 0,
    Different = 1,
    Trouble = 2, ///< diff: a file could not be read, or the line was refused
};

} // namespace quelmar::cli
