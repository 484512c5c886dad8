// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state show: every loaded field, one per line or as one JSON object.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/state_values.h"

#include <iosfwd>
#include <string>

namespace quelmar::cli {

/// "name=value" lines in load order; a spell slot also shows its list entry,
/// "char1.spell3=24 (24-Heal 1)", or "(Unknown)" for a code without one.
[[nodiscard]] std::string valuesAsText(const StateValues& values);

/// One flat JSON object in load order, every value an integer (spells as codes).
[[nodiscard]] std::string valuesAsJson(const StateValues& values);

/// Loads the file and prints its values to `out`; problems go to `err`.
[[nodiscard]] ExitStatus runShow(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
