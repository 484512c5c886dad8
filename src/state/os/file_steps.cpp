// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_steps.h"

#include <sys/stat.h>

namespace quelmar {

namespace {

std::function<void(const FileStepEvent&)>* g_watch = nullptr;

} // namespace

void noteFileStep(FileStep step, int fd, std::string_view name)
{
    if (!g_watch)
        return;
    struct stat info {};
    const std::uint64_t inode = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
    // The watch may take steps of its own (play an emulator): those are not reported.
    std::function<void(const FileStepEvent&)>* const watch = g_watch;
    g_watch = nullptr;
    (*watch)({step, inode, std::string(name)});
    g_watch = watch;
}

FileStepWatch::FileStepWatch(std::function<void(const FileStepEvent&)> watch)
{
    g_watch = new std::function<void(const FileStepEvent&)>(std::move(watch));
}

FileStepWatch::~FileStepWatch()
{
    delete g_watch;
    g_watch = nullptr;
}

} // namespace quelmar
