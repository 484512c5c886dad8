// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unlocked_change.h"

#include <cerrno>
#include <sys/stat.h>

namespace quelmar {

namespace {

constexpr std::string_view kAnother = "another program, which took no lock, ";

std::string sizeChange(std::int64_t before, std::int64_t now)
{
    return "from " + std::to_string(before) + " to " + std::to_string(now) + " bytes";
}

FileError changedBehindTheLock(const std::string& path, std::string reason)
{
    return FileError{path, std::move(reason), FileProblem::Other, false};
}

} // namespace

std::optional<FileError> checkBeforeWrite(ByteFile& file, const std::string& path, std::int64_t sizeUnderLock,
                                          std::int64_t writeEnd, bool written)
{
    const std::optional<FileIdentity> now = file.identity();
    if (!now || now->size == sizeUnderLock || now->size >= writeEnd)
        return std::nullopt;
    return changedBehindTheLock(
        path, std::string(kAnother) + "cut the file short during this save (" + sizeChange(sizeUnderLock, now->size) +
                  "), so the save stopped without writing past its new end" +
                  (written ? "; what it had written before stays, mixed with that program's bytes; look at "
                             "the file and save again"
                           : "; nothing of this save was written"));
}

std::optional<FileError> checkStillInPlace(ByteFile& file, const std::string& path, std::int64_t sizeUnderLock)
{
    const std::optional<FileIdentity> written = file.identity();
    if (!written)
        return std::nullopt;
    struct stat atPath {};
    if (::stat(path.c_str(), &atPath) != 0) {
        if (errno != ENOENT)
            return std::nullopt; // cannot tell; the save itself is on the disk
        return changedBehindTheLock(path, std::string(kAnother) +
                                              "removed or renamed the file during this save: the values were "
                                              "written into that file, which no longer has this name");
    }
    if (static_cast<std::uint64_t>(atPath.st_dev) != written->device ||
        static_cast<std::uint64_t>(atPath.st_ino) != written->inode) {
        return changedBehindTheLock(path, std::string(kAnother) +
                                              "replaced the file with a new one during this save: the values were "
                                              "written into the file it replaced, which no longer has this name, "
                                              "so the file there now does not hold them; save again");
    }
    if (written->size != sizeUnderLock) {
        return changedBehindTheLock(path, std::string(kAnother) + "wrote to the file during this save (its length "
                                              "changed " + sizeChange(sizeUnderLock, written->size) +
                                              "), so it may hold a mix of that program's bytes and this save's; "
                                              "look at the file and save again");
    }
    return std::nullopt;
}

} // namespace quelmar
