// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_copy.h"

#include "byte_file.h"
#include "load_state.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quelmar {

namespace {

std::string systemMessage(int error)
{
    return std::system_category().message(error);
}

// The destination, open for writing, closed on every way out.
class Destination {
public:
    explicit Destination(const std::string& path)
    {
        // Read too, for the backup of what it holds; a file the user may
        // write but not read is still written, without one.
        m_fd = openRetrying(path, O_RDWR);
        m_readable = m_fd >= 0;
        if (m_fd < 0 && errno == EACCES)
            m_fd = openRetrying(path, O_WRONLY);
    }
    ~Destination()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool readable() const { return m_readable; }
    /// Closes it and says whether the system reported a late failure.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    static int openRetrying(const std::string& path, int access)
    {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }

    int m_fd = -1;
    bool m_readable = false;
};

bool sameFile(int fd, const std::string& path)
{
    struct stat target {};
    struct stat source {};
    return ::fstat(fd, &target) == 0 && ::stat(path.c_str(), &source) == 0 && target.st_dev == source.st_dev &&
           target.st_ino == source.st_ino;
}

// What the destination holds before the copy, read whole, or why not.
std::optional<std::string> readWhole(int fd, std::vector<std::uint8_t>& bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return systemMessage(errno);
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? std::string("the file ended early") : systemMessage(errno);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Keeps what `to` holds, unless it is empty or already what the copy writes.
std::optional<FileError> keepReplaced(const Destination& target, const std::string& to,
                                      const std::vector<std::uint8_t>& copy, BackupStore& backups)
{
    const auto refused = [&](const std::string& reason) {
        return FileError{to, reason + "; nothing was written", FileProblem::BackupFailed};
    };
    struct stat info {};
    if (::fstat(target.fd(), &info) == 0 && info.st_size == 0)
        return std::nullopt;
    if (!target.readable())
        return refused("cannot keep a backup of it: " + systemMessage(EACCES));
    std::vector<std::uint8_t> replaced;
    if (std::optional<std::string> error = readWhole(target.fd(), replaced))
        return refused("cannot keep a backup of it: " + *error);
    if (replaced.empty() || replaced == copy)
        return std::nullopt;
    if (std::optional<FileError> error = backups.keep(to, replaced))
        return refused(error->reason);
    return std::nullopt;
}

} // namespace

std::optional<FileError> copyStateFile(const std::string& from, const std::string& to, BackupStore* backups)
{
    OpenedFile source = openByteFile(from, OpenMode::ReadOnly);
    if (!source.file)
        return FileError{from, source.error};
    switch (source.file->lock(LockKind::Shared, kDefaultLockWait)) {
    case LockOutcome::Locked:
    case LockOutcome::NotSupported:
        break;
    case LockOutcome::InUse:
        return FileError{from, inUseReason("nothing was copied"), FileProblem::InUse};
    case LockOutcome::Failed:
        return FileError{from, source.file->lastError()};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.file->size()));
    if (!source.file->readAt(0, bytes))
        return FileError{from, source.file->lastError()};

    Destination target(to);
    if (target.fd() < 0)
        return FileError{to, systemMessage(errno)};
    if (sameFile(target.fd(), from))
        return std::nullopt;
    std::string lockError;
    switch (lockDescriptor(target.fd(), LockKind::Exclusive, kDefaultLockWait, lockError)) {
    case LockOutcome::Locked:
    case LockOutcome::NotSupported:
        break;
    case LockOutcome::InUse:
        return FileError{to, inUseReason("nothing was written"), FileProblem::InUse};
    case LockOutcome::Failed:
        return FileError{to, lockError};
    }
    if (backups) {
        if (std::optional<FileError> refusal = keepReplaced(target, to, bytes, *backups))
            return refusal;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(target.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FileError{to, n == 0 ? "nothing could be written" : systemMessage(errno)};
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(target.fd(), static_cast<off_t>(bytes.size())) != 0 || ::fdatasync(target.fd()) != 0 ||
        !target.close())
        return FileError{to, systemMessage(errno) + "; the copy may be incomplete"};
    if (backups)
        backups->prune(to);
    return std::nullopt;
}

} // namespace quelmar
