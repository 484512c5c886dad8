// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_copy.h"

#include "file_replacement.h"
#include "save_state.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/os/byte_file.h"
#include "state/os/failure_words.h"
#include "state/os/signal_hold.h"
#include "state/store/backup_disk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quelmar {

namespace {

// How many times the copy looks at the chosen name again when another
// program created or replaced the file there meanwhile.
constexpr int kAttempts = 5;

FileError notWritten(const std::string& path, const std::string& reason,
                     FileProblem problem = FileProblem::Other)
{
    return {path, quelmar::notWritten(reason), problem};
}

bool sameIdentity(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b)
{
    return a && b && a->device == b->device && a->inode == b->inode;
}

// Whether the file holds exactly `bytes`.
bool holds(ByteFile& file, const std::vector<std::uint8_t>& bytes)
{
    if (file.size() != static_cast<std::int64_t>(bytes.size()))
        return false;
    std::vector<std::uint8_t> now(bytes.size());
    return file.readAt(0, now) && now == bytes;
}

// The answer for a name nothing has yet, or EEXIST when something took it
// since it was looked at. A kill in the middle leaves a short new file
// beside the untouched open one; a failure removes it again.
struct Created {
    bool existed = false;
    std::optional<FileError> error;
};

Created createCopy(const std::string& to, const std::vector<std::uint8_t>& bytes)
{
    // A symbolic link to a file not there yet leads to where the copy goes;
    // anything else at the name means another program was quicker.
    struct stat link {};
    const int exclusive = ::lstat(to.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? 0 : O_EXCL;
    const SignalHold hold;
    int fd = -1;
    do {
        fd = ::open(to.c_str(), O_WRONLY | O_CREAT | exclusive | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? Created{true, std::nullopt} : Created{false, notWritten(to, systemMessage(errno))};
    int error = writeAll(systemBackupDisk(), fd, bytes);
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    // Linux releases the descriptor even when close reports a late error.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return {};
    if (::unlink(to.c_str()) == 0)
        return {false, FileError{to, systemMessage(error) + "; no copy was made"}};
    return {false, FileError{to, systemMessage(error) + "; the copy may be incomplete", FileProblem::Other, false}};
}

// Replaces the existing file `to` names, open and locked, by the copy,
// after keeping what it holds. Written beside it and renamed over it, so a
// kill leaves the old file or the whole copy, never part of each.
std::optional<FileError> replaceWithCopy(const FilePlace& place, ByteFile& target, const std::string& to,
                                         const std::vector<std::uint8_t>& bytes, BackupStore* backups)
{
    if (holds(target, bytes))
        return std::nullopt;
    // What it holds now, read under the lock: the replacement checks that
    // the file it takes out of the name still holds exactly this.
    if (target.size() > kMaxStateSize)
        return notWritten(to, tooLargeForAStateReason(target.size()) + "; choose another name");
    std::vector<std::uint8_t> old(static_cast<std::size_t>(target.size()));
    if (!target.readAt(0, old))
        return notWritten(to, target.lastError());
    const SignalHold hold;
    const ResolvedPath storePath = storePathOf(target, to);
    if (backups && target.size() > 0) {
        if (std::optional<FileError> refusal = backups->keep(storePath, old))
            return notWritten(to, refusal->reason, FileProblem::BackupFailed);
    }
    if (std::optional<FileError> error =
            replaceFile({place, target, old}, to, bytes, backups ? backups->disk() : systemBackupDisk(),
                        "Save As replaces the file as a whole, so only its owner can write over it"))
        return error;
    if (backups)
        pruneBackups(*backups, storePath);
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
    const std::optional<FileIdentity> sourceIdentity = source.file->identity();

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat named {};
        if (::stat(to.c_str(), &named) != 0) {
            if (errno != ENOENT)
                return notWritten(to, systemMessage(errno));
            Created created = createCopy(to, bytes);
            if (created.existed)
                continue;
            return created.error;
        }
        PlacedFile target = openPlacedFile(to, OpenMode::ReadWrite);
        if (!target.file)
            return notWritten(to, target.error);
        // The open file under another name: it holds the copy already.
        if (sameIdentity(target.file->identity(), sourceIdentity))
            return std::nullopt;
        bool unlocked = false;
        if (std::optional<FileError> refusal = lockForWriting(*target.file, to, kDefaultLockWait, unlocked))
            return refusal;
        if (!target.place->holds(*target.file))
            continue;
        return replaceWithCopy(*target.place, *target.file, to, bytes, backups);
    }
    return notWritten(to, "another program replaced the file again each time it was looked at");
}

} // namespace quelmar
