// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state diff: the fields in which two save states differ.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/formats/state_diff.h"

#include <iosfwd>
#include <span>
#include <string>

namespace quelmar::cli {

/// "name: a -> b" lines in load order, each value as `show` prints it.
[[nodiscard]] std::string changesAsText(std::span<const FieldChange> changes);

/// One JSON object of [a, b] pairs in load order, every value an integer;
/// "{}" when nothing differs.
[[nodiscard]] std::string changesAsJson(std::span<const FieldChange> changes);

/// Loads both files and prints what differs: Same, Different, or Trouble
/// when either file cannot be read (then nothing goes to `out`). Both files
/// are opened read-only.
[[nodiscard]] ExitStatus runDiff(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
