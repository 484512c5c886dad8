// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs quelmar-state as a separate process and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace quelmar::test {

struct ToolRun {
    int exitStatus = -1; ///< -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// Runs the built quelmar-state with `args`. Its output goes to files in
/// `scratchDir`, or to `outPath` when given (e.g. "/dev/full").
[[nodiscard]] ToolRun runTool(const std::vector<std::string>& args, const std::string& scratchDir,
                              const std::string& outPath = {});

} // namespace quelmar::test
