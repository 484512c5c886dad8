// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_place.h"

#include "failure_words.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelmar {

FilePlace::FilePlace(int folderFd, std::string folderPath, std::string name)
    : m_folderFd(folderFd), m_folderPath(std::move(folderPath)), m_name(std::move(name))
{
}

FilePlace::~FilePlace()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

FilePlace::FilePlace(FilePlace&& other) noexcept
    : m_folderFd(std::exchange(other.m_folderFd, -1)), m_folderPath(std::move(other.m_folderPath)),
      m_name(std::move(other.m_name))
{
}

FilePlace& FilePlace::operator=(FilePlace&& other) noexcept
{
    if (this != &other) {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_folderFd = std::exchange(other.m_folderFd, -1);
        m_folderPath = std::move(other.m_folderPath);
        m_name = std::move(other.m_name);
    }
    return *this;
}

std::optional<FileIdentity> FilePlace::identityOf(const std::string& entry) const
{
    struct stat info {};
    if (::fstatat(m_folderFd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return quelmar::identityOf(info);
}

bool FilePlace::holds(ByteFile& file) const
{
    const std::optional<FileIdentity> opened = file.identity();
    const std::optional<FileIdentity> named = identityOf(m_name);
    // A file in memory has no identity and no place to lose.
    if (!opened)
        return true;
    return named && sameFile(*opened, *named);
}

PlacedFile openPlacedFile(const std::string& path, OpenMode mode)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return {std::nullopt, nullptr, systemMessage(errno)};
    const std::string target = resolved;
    const std::size_t slash = target.rfind('/');
    std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    int folderFd = -1;
    do {
        folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (folderFd < 0 && errno == EINTR);
    if (folderFd < 0)
        return {std::nullopt, nullptr, systemMessage(errno)};
    FilePlace place(folderFd, std::move(folder), target.substr(slash + 1));
    OpenedFile opened = openByteFileIn(place.folderFd(), place.name(), mode);
    if (!opened.file)
        return {std::nullopt, nullptr, opened.error};
    return {std::move(place), std::move(opened.file), {}};
}

} // namespace quelmar
