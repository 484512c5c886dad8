// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_file.h"

#include "failure_words.h"
#include "file_steps.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quelmar {

namespace {

// How often a waiting lock asks again: often enough that a save finishing
// elsewhere is followed at once, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kLockRetry{20};

class PosixByteFile final : public ByteFile {
public:
    PosixByteFile(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
    ~PosixByteFile() override { close(); }

    PosixByteFile(const PosixByteFile&) = delete;
    PosixByteFile& operator=(const PosixByteFile&) = delete;

    std::int64_t size() const override { return m_size; }

    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override
    {
        noteFileStep(FileStep::Read, m_fd);
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // 0 is the end of the file: it was cut short after it was measured.
                m_error = n == 0 ? "the file ended early" : systemMessage(errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override
    {
        // A regular file takes the whole span in one call; the loop only
        // matters when the disk fills up half-way.
        noteFileStep(FileStep::Write, m_fd);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n == 0 ? "nothing could be written" : systemMessage(errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string lastError() const override { return m_error; }

    LockOutcome lock(LockKind kind, std::chrono::milliseconds wait) override
    {
        noteFileStep(FileStep::Lock, m_fd);
        const LockOutcome outcome = lockDescriptor(m_fd, kind, wait, m_error);
        if (outcome != LockOutcome::Locked && outcome != LockOutcome::NotSupported)
            return outcome;
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) {
            m_error = systemMessage(errno);
            return LockOutcome::Failed;
        }
        m_size = static_cast<std::int64_t>(info.st_size);
        return outcome;
    }

    std::optional<FileIdentity> identity() override
    {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) {
            m_error = systemMessage(errno);
            return std::nullopt;
        }
        return identityOf(info);
    }

    bool sync() override
    {
        noteFileStep(FileStep::Sync, m_fd);
        if (::fdatasync(m_fd) == 0)
            return true;
        m_error = systemMessage(errno);
        return false;
    }

    bool isNamedBy(const std::string& path) const override
    {
        struct stat opened {};
        struct stat named {};
        return ::fstat(m_fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }

    std::string systemPath() const override
    {
        // Linux names an open file in /proc by what it is, not by the name
        // it was opened under. A file removed since has no name to give.
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || info.st_nlink == 0)
            return {};
        const std::string link = "/proc/self/fd/" + std::to_string(m_fd);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || target[0] != '/')
            return {};
        target.resize(static_cast<std::size_t>(length));
        return target;
    }

    bool close() override
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        // Linux releases the descriptor even when close reports an error, so
        // it is never retried (that could close a descriptor opened since).
        if (::close(fd) == 0)
            return true;
        m_error = systemMessage(errno);
        return false;
    }

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::string m_error;
};

} // namespace

namespace {

// The answers of a file system that keeps no locks of this kind.
bool locksUnsupported(int error)
{
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

enum class Attempt : std::uint8_t { Taken, Busy, Unsupported, Failed };

// One try at both locks, the one taken first kept when the other is busy:
// the caller retries, and a holder of either lock waits for nobody else.
Attempt tryOfdLock(int fd, LockKind kind, int& failure)
{
    struct flock request {};
    request.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET; // l_start 0, l_len 0: the whole file, however long
    while (::fcntl(fd, F_OFD_SETLK, &request) != 0) {
        failure = errno;
        if (failure == EINTR)
            continue;
        if (locksUnsupported(failure))
            return Attempt::Unsupported;
        return failure == EAGAIN || failure == EACCES ? Attempt::Busy : Attempt::Failed;
    }
    return Attempt::Taken;
}

Attempt tryFlock(int fd, LockKind kind, int& failure)
{
    while (::flock(fd, (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        failure = errno;
        if (failure == EINTR)
            continue;
        if (locksUnsupported(failure))
            return Attempt::Unsupported;
        return failure == EWOULDBLOCK ? Attempt::Busy : Attempt::Failed;
    }
    return Attempt::Taken;
}

} // namespace

LockOutcome lockDescriptor(int fd, LockKind kind, std::chrono::milliseconds wait, std::string& error)
{
    // An open-file-description lock belongs to this descriptor, not to the
    // process: two saves in one program exclude each other too, and closing
    // some other descriptor of the same file does not drop it. Programs that
    // lock with flock() instead never see it (Linux keeps the two apart), so
    // that lock is taken as well; each holder of either kind is waited for.
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    bool ofdDone = false;
    bool ofdSupported = true;
    for (;;) {
        int failure = 0;
        if (!ofdDone) {
            const Attempt ofd = tryOfdLock(fd, kind, failure);
            ofdDone = ofd == Attempt::Taken || ofd == Attempt::Unsupported;
            ofdSupported = ofd != Attempt::Unsupported;
            if (ofd == Attempt::Failed) {
                error = systemMessage(failure);
                return LockOutcome::Failed;
            }
        }
        if (ofdDone) {
            const Attempt bsd = tryFlock(fd, kind, failure);
            if (bsd == Attempt::Taken)
                return LockOutcome::Locked;
            if (bsd == Attempt::Unsupported)
                return ofdSupported ? LockOutcome::Locked : LockOutcome::NotSupported;
            if (bsd == Attempt::Failed) {
                error = systemMessage(failure);
                return LockOutcome::Failed;
            }
        }
        // The caller closes the file when it gives up, which lets go of
        // whichever lock was taken.
        if (std::chrono::steady_clock::now() >= giveUp)
            return LockOutcome::InUse;
        std::this_thread::sleep_for(kLockRetry);
    }
}

OpenedFile openByteFile(const std::string& path, OpenMode mode)
{
    // No O_CREAT: a path that names no file is an error, never a new empty file.
    // O_NONBLOCK keeps a named pipe from hanging the open; regular files ignore it.
    const int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {nullptr, systemMessage(errno)};
    return adoptDescriptor(fd);
}

OpenedFile openByteFileIn(int folderFd, const std::string& name, OpenMode mode)
{
    const int flags =
        (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::openat(folderFd, name.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP)
            return {nullptr, "it has been turned into a symbolic link"};
        return {nullptr, systemMessage(errno)};
    }
    return adoptDescriptor(fd);
}

FileIdentity identityOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

OpenedFile adoptDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, systemMessage(error)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, "it is not a regular file"};
    }
    return {std::make_unique<PosixByteFile>(fd, static_cast<std::int64_t>(info.st_size)), {}};
}

} // namespace quelmar
