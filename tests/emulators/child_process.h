// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Programs the emulator tests start: the front end, quelmar-state, RetroArch,
// mednafen and node. Every wait has a time-out, a child still running when
// its owner goes is killed, and a child outlives no test process, however
// that ends: a hung emulator fails its test instead of running on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace quelmar::emu {

using namespace std::chrono_literals;

/// A copy of this process's environment with `changes` applied: "NAME=value"
/// sets a variable, a bare "NAME" removes it.
[[nodiscard]] std::vector<std::string> environmentWith(std::initializer_list<std::string> changes);

class ChildProcess {
public:
    struct Setup {
        std::vector<std::string> argv;    ///< argv[0] is the program's path
        std::vector<std::string> env;     ///< the whole environment; empty: this process's
        std::string stdoutPath;           ///< where standard output goes (created or emptied)
        std::string stderrPath;           ///< where standard error goes; empty: with standard output
        std::string workingDirectory;     ///< empty: this process's
    };

    /// Starts the program reading /dev/null; throws std::runtime_error when
    /// it cannot be started.
    explicit ChildProcess(const Setup& setup);
    /// Kills the child and reaps it if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The exit status once the child has ended within `timeout` (-1 when a
    /// signal ended it); nothing when it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    /// True while the child has not ended.
    [[nodiscard]] bool running();
    /// Sends `signal` to the child alone.
    void signal(int signal);
    /// Kills the child and waits for it.
    void kill();

    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    bool reap(bool block);

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitStatus = -1;
};

struct ProcessResult {
    int exitStatus = -1; ///< -1 when a signal ended it or it ran out of time
    bool timedOut = false;
    std::string out;
    std::string err;
};

/// Runs `argv` to its end, its output kept in files named after `logStem`
/// (STEM.out, STEM.err); a run longer than `timeout` is killed and reported.
[[nodiscard]] ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& logStem,
                                       std::chrono::milliseconds timeout, const std::vector<std::string>& env = {});

} // namespace quelmar::emu
