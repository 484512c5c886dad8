// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "byte_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quelmar {

namespace {

std::string systemMessage(int error)
{
    return std::system_category().message(error);
}

class PosixByteFile final : public ByteFile {
public:
    PosixByteFile(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
    ~PosixByteFile() override { ::close(m_fd); }

    PosixByteFile(const PosixByteFile&) = delete;
    PosixByteFile& operator=(const PosixByteFile&) = delete;

    std::int64_t size() const override { return m_size; }

    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override
    {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n == 0 ? "the file ended early" : systemMessage(errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override
    {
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

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::string m_error;
};

} // namespace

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
