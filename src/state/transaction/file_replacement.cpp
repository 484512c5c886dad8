// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_replacement.h"

#include "state/os/failure_words.h"
#include "state/os/signal_hold.h"
#include "state/store/backup_disk.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmar {

namespace {

FileError notWritten(const std::string& path, const std::string& reason)
{
    return {path, quelmar::notWritten(reason)};
}

// The new file under its temporary name, removed unless it was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pathTemplate) : m_path(std::move(pathTemplate))
    {
        do {
            m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            m_path.clear();
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string& path() const { return m_path; }

    // Each of these answers 0 or the errno value of what failed.

    int syncAndClose()
    {
        if (::fsync(m_fd) != 0)
            return errno;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

    int renameOver(const std::string& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return errno;
        m_path.clear();
        return 0;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Some file systems cannot flush a folder and say so with EINVAL; the file
// itself is on the disk then.
int syncFolder(const std::string& folder)
{
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error == EINVAL || error == ENOTSUP ? 0 : error;
}

// Gives the new file the old one's owner, group and mode. Changing the
// owner first, since that clears the set-user-ID bit the mode may set.
int copyOwnerAndMode(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return errno;
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace

std::optional<FileError> replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                     std::string_view whyOwner)
{
    // A symbolic link stays a link: its target is what gets replaced.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return notWritten(path, systemMessage(errno));
    const std::string target = resolved;
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0)
        return notWritten(path, systemMessage(errno));
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    // Hidden, and named after the file, so that one left by a power cut is
    // recognised by a person browsing the folder.
    const std::string pathTemplate = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".quelmar-XXXXXX";

    const SignalHold hold;
    TemporaryFile file(pathTemplate);
    if (file.fd() < 0)
        return notWritten(path, "cannot create the new file beside it in " + folder + ": " + systemMessage(errno));
    if (const int error = copyOwnerAndMode(file.fd(), old)) {
        return notWritten(path, "cannot give the new file the old one's owner and rights (" + systemMessage(error) +
                                    "); " + std::string(whyOwner));
    }
    if (const int error = writeAll(systemBackupDisk(), file.fd(), bytes))
        return notWritten(path, "cannot write the new file: " + systemMessage(error));
    if (const int error = file.syncAndClose())
        return notWritten(path, "cannot write the new file to the disk: " + systemMessage(error));
    if (const int error = file.renameOver(target))
        return notWritten(path, "cannot put the new file in its place: " + systemMessage(error));
    if (const int error = syncFolder(folder)) {
        return FileError{path, systemMessage(error) + "; the save was written but may not have reached the disk",
                         FileProblem::Other, false};
    }
    return std::nullopt;
}

} // namespace quelmar
