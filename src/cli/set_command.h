// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state set: writes named fields and requested constants, exactly
// as the editor's save would.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/transaction/save_state.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quelmar::cli {

/// The save request for a parsed `set` line, or every reason to refuse it.
struct BuiltRequest {
    std::optional<SaveRequest> request;
    std::vector<std::string> errors;
};

/// Checks the assignments and gathers them with the requested constants.
[[nodiscard]] BuiltRequest buildSaveRequest(const CommandLine& command);

/// Checks everything, then writes the file through the core's save; any
/// refusal or failure goes to `err` and leaves the file as it was.
[[nodiscard]] ExitStatus runSet(const CommandLine& command, std::ostream& err);

} // namespace quelmar::cli
