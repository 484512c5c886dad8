// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "second_user.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace quelmar::test {

namespace {

// Runs a program with its output thrown away; its exit status, or -1.
int runQuietly(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

SecondUser::SecondUser() : m_name("quelmar-test-" + std::to_string(::getpid()))
{
    if (::geteuid() != 0) {
        m_skipReason = "only root can make a second user to play another user of the machine (CI runs as root)";
        return;
    }
    if (runQuietly({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home", "--shell",
                    "/usr/sbin/nologin", m_name}) != 0) {
        m_skipReason = "useradd could not make the user " + m_name;
        return;
    }
    m_made = true;
    const passwd* user = ::getpwnam(m_name.c_str());
    if (!user) {
        m_skipReason = "the user " + m_name + " was made but cannot be found";
        return;
    }
    m_uid = user->pw_uid;
    m_gid = user->pw_gid;
}

SecondUser::~SecondUser()
{
    if (m_made)
        (void)runQuietly({"/usr/sbin/userdel", m_name});
}

bool SecondUser::run(const std::function<bool()>& action) const
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const bool became = ::setgroups(0, nullptr) == 0 && ::setgid(m_gid) == 0 && ::setuid(m_uid) == 0;
        ::_exit(became && action() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace quelmar::test
