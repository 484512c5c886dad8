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
        do {
            m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        } while (m_fd < 0 && errno == EINTR);
    }
    ~Destination()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    /// Closes it and says whether the system reported a late failure.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

bool sameFile(int fd, const std::string& path)
{
    struct stat target {};
    struct stat source {};
    return ::fstat(fd, &target) == 0 && ::stat(path.c_str(), &source) == 0 && target.st_dev == source.st_dev &&
           target.st_ino == source.st_ino;
}

} // namespace

std::optional<FileError> copyStateFile(const std::string& from, const std::string& to)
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
    return std::nullopt;
}

} // namespace quelmar
