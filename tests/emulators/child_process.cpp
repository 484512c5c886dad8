// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child_process.h"

#include "test_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quelmar::emu {

// Builds the copy in a map keyed by the name before the '=', so the result comes out sorted by
// name, a change replaces any inherited entry of the same name, and a bare name erases it. Entries
// of environ without '=' are dropped.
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

// Uses a close-on-exec pipe as a report channel. The child writes its errno there only when setup
// or execve fails, and a successful execve closes the write end. So the parent either reads a
// whole int (failure) or end of file (the program started).
ChildProcess::ChildProcess(const Setup& setup)
{
    // Everything the child needs is made before the fork: between fork and
    // exec it may only make system calls.
    std::vector<std::string> argvText = setup.argv;
    std::vector<char*> argv;
    for (std::string& argument : argvText)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // An empty env means the child gets a copy of this process's environment, not an empty one.
    std::vector<std::string> envText = setup.env.empty() ? environmentWith({}) : setup.env;
    std::vector<char*> envp;
    for (std::string& variable : envText)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* stdoutPath = setup.stdoutPath.c_str();
    // A null path makes the child reuse the standard output descriptor for standard error, so both
    // streams land in one file.
    const char* stderrPath = setup.stderrPath.empty() ? nullptr : setup.stderrPath.c_str();
    const char* workingDirectory = setup.workingDirectory.empty() ? nullptr : setup.workingDirectory.c_str();

    // Tells the parent why exec failed; closed by a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + setup.argv.at(0) + ": no pipe");
    // Taken before the fork so the child can tell whether its parent died before PR_SET_PDEATHSIG
    // was set.
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw std::runtime_error("cannot start " + setup.argv.at(0) + ": " + std::strerror(errno));
    }
    if (m_pid == 0) {
        // The child stays in the test's process group, so that ctest's kill
        // of a test that ran out of time reaches it, and dies with the test
        // however the test ends: an emulator left behind would run forever.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int failure = 0;
        // If the parent already died between fork and prctl, the death signal would never come, so
        // the child quits at once.
        if (::getppid() != parent)
            ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = stderrPath ? ::open(stderrPath, O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
        // The signal mask survives fork and execve; the child clears it so it does not inherit
        // signals the test had blocked.
        sigset_t none;
        sigemptyset(&none);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            (workingDirectory && ::chdir(workingDirectory) != 0) || ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
            failure = errno;
        else
            ::execve(argv[0], argv.data(), envp.data());
        // Keeps the errno of the setup step that failed; otherwise it takes the errno execve left.
        failure = failure ? failure : errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent's write end is already closed, so the read ends with end of file once the child's
    // copy closes through exec or exit. Without that close the read would block forever.
    int failure = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A short or empty read means exec went through. A whole int is the child's errno, and the
    // blocking reap collects the child, which has exited with 127.
    if (got == sizeof failure) {
        reap(true);
        throw std::runtime_error("cannot start " + setup.argv.at(0) + ": " + std::strerror(failure));
    }
}

ChildProcess::~ChildProcess()
{
    if (!m_ended)
        kill();
}

// Caches the end: once m_ended is set it answers true without calling waitpid again. A
// non-blocking waitpid returns 0 while the child runs, which gives false. The status is -1 when a
// signal ended the child.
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

// Polls every 5 ms rather than blocking. A zero timeout still checks once.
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
    // The m_ended check keeps a signal from reaching a reaped pid the system may have reused.
    if (!m_ended && m_pid > 0)
        ::kill(m_pid, signal);
}

void ChildProcess::kill()
{
    if (m_ended || m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    // Blocks after SIGKILL so the child is reaped and leaves no zombie.
    reap(true);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& logStem,
                         std::chrono::milliseconds timeout, const std::vector<std::string>& env)
{
    // The empty working directory keeps this process's one, and an empty env inherits this
    // process's environment.
    ChildProcess child({argv, env, logStem + ".out", logStem + ".err", {}});
    ProcessResult result;
    if (const std::optional<int> status = child.waitFor(timeout)) {
        result.exitStatus = *status;
    } else {
        child.kill();
        result.timedOut = true;
    }
    // Read only after the child has ended or been killed, so the files hold all of its output.
    result.out = readText(logStem + ".out");
    result.err = readText(logStem + ".err");
    return result;
}

} // namespace quelmar::emu
