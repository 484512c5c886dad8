// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unlocked_change.h"

#include "state/store/backup_folder.h"
#include "state/store/checksum.h"

#include <algorithm>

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

FileAroundRuns readAroundRuns(ByteFile& file, std::int64_t size, std::span<const ChangedRun> runs,
                              std::vector<std::uint8_t>& piece)
{
    FileAroundRuns result;
    Checksum checksum;
    const auto pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, BackupFolder::kCopyPiece));
    if (piece.size() < pieceSize)
        piece.resize(pieceSize);
    std::vector<bool> runNew(runs.size(), true);
    for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieceSize)) {
        const auto length = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, pieceSize));
        const std::span<std::uint8_t> bytes = std::span(piece).first(length);
        if (!file.readAt(offset, bytes)) {
            result.error = file.lastError();
            return result;
        }
        const std::int64_t pieceEnd = offset + static_cast<std::int64_t>(length);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const ChangedRun& run = runs[r];
            const std::int64_t from = std::max(run.offset, offset);
            const std::int64_t to = std::min(run.end(), pieceEnd);
            for (std::int64_t at = from; at < to; ++at) {
                std::uint8_t& held = bytes[static_cast<std::size_t>(at - offset)];
                const auto index = static_cast<std::size_t>(at - run.offset);
                result.runsOld = result.runsOld && held == run.old[index];
                if (held != run.bytes[index])
                    runNew[r] = false;
                held = run.old[index];
            }
        }
        checksum.add(bytes);
    }
    result.outside = checksum.value();
    result.runsNew = std::ranges::all_of(runNew, [](bool is) { return is; });
    result.someRunNew = std::ranges::any_of(runNew, [](bool is) { return is; });
    return result;
}

std::string savedMeanwhileReason(ValuesInFile valuesInIt)
{
    const std::string reason = std::string(kAnother) + "saved the file while this save was being written (an "
                                                       "emulator saving its slot, perhaps)";
    switch (valuesInIt) {
    case ValuesInFile::None:
        break;
    case ValuesInFile::TakenOut:
        return reason + ": its save was kept, and this save's values, written into it in the same instant, were "
                        "taken out again; open the file again and save once more";
    case ValuesInFile::Left:
        return reason + ": the file holds its save with some of this save's values written over it, and taking "
                        "them out again failed; look at the file before saving again";
    }
    return reason + ": its save was kept as it wrote it, and nothing of it was touched; this save's values are not "
                    "in it: open the file again and save once more";
}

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
        // Its file was never opened here: nothing of it was touched.
        return FileError{path, std::string(kAnother) +
                                   "replaced the file with a new one during this save (an emulator saving its slot, "
                                   "perhaps): its save was kept as it wrote it, and nothing of it was touched; this "
                                   "save's values went into the file it replaced, which no longer has this name: "
                                   "open the file again and save once more"};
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
