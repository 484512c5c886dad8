// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs quelmar-state as a separate process and captures what it says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelmar::test {

/// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }
    [[nodiscard]] std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

/// Sets an environment variable, which the tool inherits, for as long as it
/// lives, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct ToolRun {
    int exitStatus = -1; ///< -1 when the process did not exit normally
    std::string out;
    std::string err;
    /// The most memory the run held at once (its peak resident size), in KiB.
    long peakKib = 0;
};

/// Runs the built quelmar-state with `args`. Its output goes to files in
/// `scratchDir`, or to `outPath` when given (e.g. "/dev/full").
[[nodiscard]] ToolRun runTool(const std::vector<std::string>& args, const std::string& scratchDir,
                              const std::string& outPath = {});

/// Starts the built quelmar-state once for each argument list, all at the
/// same time, and waits for every run; what each prints goes to files in `scratchDir`.
[[nodiscard]] std::vector<ToolRun> runToolsAtOnce(const std::vector<std::vector<std::string>>& argLists,
                                                  const std::string& scratchDir);

} // namespace quelmar::test
