// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tool_run.h"

#include "state/store/backup_store.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quelmar::test {

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable()
{
    if (m_old)
        ::setenv(m_name, m_old->c_str(), 1);
    else
        ::unsetenv(m_name);
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmar-cli-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The backups the tool kept of the files in here go with them, so that
    // the tests' data folder does not grow with every run.
    const BackupStore backups(BackupStore::defaultRoot());
    for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored))
        std::filesystem::remove_all(backups.folderFor(entry.path().string()), ignored);
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

struct Started {
    pid_t pid = 0;
    std::string stdoutPath;
    std::string stderrPath;
    bool captured = true;
};

Started startTool(const std::vector<std::string>& args, const std::string& stdoutPath, const std::string& stderrPath)
{
    std::vector<std::string> argvText = {QUELMAR_STATE_TOOL};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argvText[0]);
    return {pid, stdoutPath, stderrPath};
}

ToolRun finish(const Started& started)
{
    int status = 0;
    rusage usage{};
    while (wait4(started.pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waiting for quelmar-state failed");
    }
    ToolRun run;
    run.peakKib = usage.ru_maxrss;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = started.captured ? fileText(started.stdoutPath) : std::string();
    run.err = fileText(started.stderrPath);
    return run;
}

} // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& scratchDir, const std::string& outPath)
{
    Started started = startTool(args, outPath.empty() ? scratchDir + "/tool.out" : outPath, scratchDir + "/tool.err");
    started.captured = outPath.empty();
    return finish(started);
}

std::vector<ToolRun> runToolsAtOnce(const std::vector<std::vector<std::string>>& argLists, const std::string& scratchDir)
{
    std::vector<Started> started;
    for (std::size_t i = 0; i < argLists.size(); ++i) {
        const std::string prefix = scratchDir + "/tool" + std::to_string(i);
        started.push_back(startTool(argLists[i], prefix + ".out", prefix + ".err"));
    }
    std::vector<ToolRun> runs;
    for (const Started& each : started)
        runs.push_back(finish(each));
    return runs;
}

} // namespace quelmar::test
