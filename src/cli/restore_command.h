// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state restore: puts a kept backup back into its save state.
#pragma once

#include "command_line.h"
#include "exit_status.h"

#include <iosfwd>

namespace quelmar::cli {

/// Writes backup number command.backupNumber (1 the newest, as `backups`
/// lists them) back into the file in place, after keeping a copy of what it
/// replaces, so that the restore can be undone in turn. What was done goes to
/// `out`, problems to `err`.
[[nodiscard]] ExitStatus runRestore(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
