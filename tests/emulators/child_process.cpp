// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child_process.h"

#include "test_files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quelmar::emu {

std::vector<std::string> environmentWith(std::initializer_list<std::string> changes)
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text;
    }
    for (const std::string& change : changes) {
        const std::size_t equals = change.find('=');
        if (equals == std::string::npos)
            variables.erase(change);
        else
            variables[change.substr(0, equals)] = change;
    }
    std::vector<std::string> environment;
    for (const auto& [name, text] : variables)
        environment.push_back(text);
    return environment;
}

ChildProcess::ChildProcess(const Setup& setup)
{
    std::vector<std::string> argvText = setup.argv;
    std::vector<char*> argv;
    for (std::string& argument : argvText)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = setup.env;
    std::vector<char*> envp;
    for (std::string& variable : envText)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, setup.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (setup.stderrPath.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, setup.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!setup.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, setup.workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that whatever the program starts goes with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The test programs ignore nothing and block nothing the child should see.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    const int failed = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(),
                                   setup.env.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + setup.argv.at(0) + ": " + std::strerror(failed));
}

ChildProcess::~ChildProcess()
{
    if (!m_ended)
        kill();
}

bool ChildProcess::reap(bool block)
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != m_pid)
        return false;
    m_ended = true;
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    return m_exitStatus;
}

bool ChildProcess::running()
{
    return !reap(false);
}

void ChildProcess::signal(int signal)
{
    if (!m_ended && m_pid > 0)
        ::kill(m_pid, signal);
}

void ChildProcess::kill()
{
    if (m_ended || m_pid <= 0)
        return;
    ::kill(-m_pid, SIGKILL);
    reap(true);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& logStem,
                         std::chrono::milliseconds timeout, const std::vector<std::string>& env)
{
    ChildProcess child({argv, env, logStem + ".out", logStem + ".err", {}});
    ProcessResult result;
    if (const std::optional<int> status = child.waitFor(timeout)) {
        result.exitStatus = *status;
    } else {
        child.kill();
        result.timedOut = true;
    }
    result.out = readText(logStem + ".out");
    result.err = readText(logStem + ".err");
    return result;
}

} // namespace quelmar::emu
