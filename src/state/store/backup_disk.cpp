// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_disk.h"

#include "state/os/file_steps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quelmar {

namespace {

class SystemBackupDisk final : public BackupDisk {
public:
    int makeFolder(int parentFd, const std::string& name) override
    {
        noteFileStep(FileStep::MakeFolder, parentFd, name);
        return ::mkdirat(parentFd, name.c_str(), S_IRWXU) == 0 ? 0 : errno;
    }

    int createNew(int folderFd, const std::string& name, int& fd) override
    {
        noteFileStep(FileStep::Create, folderFd, name);
        do {
            fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
        } while (fd < 0 && errno == EINTR);
        return fd < 0 ? errno : 0;
    }

    int write(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) override
    {
        noteFileStep(FileStep::Write, fd);
        ssize_t n = -1;
        do {
            n = ::write(fd, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        written = n < 0 ? 0 : static_cast<std::size_t>(n);
        return n < 0 ? errno : 0;
    }

    int sync(int fd) override
    {
        noteFileStep(FileStep::Sync, fd);
        return ::fsync(fd) == 0 ? 0 : errno;
    }

    int renameNoReplace(int folderFd, const std::string& from, const std::string& to) override
    {
        noteFileStep(FileStep::Rename, folderFd, to);
        if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // Some file systems cannot rename without replacing; a hard link
        // refuses an existing name just the same, and the temporary name is
        // then let go.
        if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
            return errno;
        ::unlinkat(folderFd, from.c_str(), 0);
        return 0;
    }
};

} // namespace

int BackupDisk::exchange(int folderFd, const std::string& a, const std::string& b)
{
    noteFileStep(FileStep::Exchange, folderFd, b);
    return ::renameat2(folderFd, a.c_str(), folderFd, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int BackupDisk::removeName(int folderFd, const std::string& name)
{
    noteFileStep(FileStep::Remove, folderFd, name);
    return ::unlinkat(folderFd, name.c_str(), 0) == 0 ? 0 : errno;
}

BackupDisk& systemBackupDisk()
{
    static SystemBackupDisk disk;
    return disk;
}

int writeAll(BackupDisk& disk, int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        const int error = disk.write(fd, bytes, written);
        if (error == EINTR)
            continue;
        if (error != 0)
            return error;
        // A regular file that takes nothing has no room left.
        if (written == 0)
            return ENOSPC;
        bytes = bytes.subspan(std::min(written, bytes.size()));
    }
    return 0;
}

} // namespace quelmar
