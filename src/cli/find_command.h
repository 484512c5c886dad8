// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state find: the save states in the emulators' folders, newest
// first, with their format.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/formats/state_finder.h"

#include <iosfwd>
#include <span>
#include <string>

namespace quelmar::cli {

/// One line per state: its time, its format (or "cannot be edited") and its
/// path, then, for one that cannot be edited, the reason on a line of its own.
[[nodiscard]] std::string foundAsText(std::span<const FoundState> states);

/// One JSON array of objects with "path", "time" and "format", or "error"
/// instead of "format" for a state that cannot be edited.
[[nodiscard]] std::string foundAsJson(std::span<const FoundState> states);

/// Lists the states in the folders the command names, or in the emulators'
/// folders when it names none. A named folder that does not exist is an error.
[[nodiscard]] ExitStatus runFind(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
