// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_replacement.h"

#include "unlocked_change.h"
#include "state/os/failure_words.h"
#include "state/os/file_steps.h"
#include "state/os/signal_hold.h"
#include "state/store/checksum.h"
#include "state/store/store_folder.h"
#include "state/formats/state_decoder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quelmar {

namespace {

FileError notWritten(const std::string& path, const std::string& reason)
{
    return {path, quelmar::notWritten(reason)};
}

std::string randomLetters()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string letters(6, 'x');
    for (char& letter : letters)
        letter = kLetters[device() % (sizeof kLetters - 1)];
    return letters;
}

// The new file under its temporary name in the place's folder, removed
// unless it was swapped into the file's name.
class TemporaryFile {
public:
    TemporaryFile(const FilePlace& place, BackupDisk& disk) : m_place(place), m_disk(disk)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = temporaryNameFor(place.name(), randomLetters());
            m_error = disk.createNew(place.folderFd(), m_name, m_fd);
            if (m_error != EEXIST)
                break;
        }
        if (m_error != 0)
            m_name.clear();
        // Held while it lives: a copy whose lock is free was left by a kill
        // (see removeLeftoverCopies).
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.empty())
            m_disk.removeName(m_place.folderFd(), m_name);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] int error() const { return m_error; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    /// Keeps the name: it no longer holds a file of ours to remove.
    void release() { m_name.clear(); }

    // 0 or the errno value of what failed. The file stays open, and locked.
    int sync() { return m_disk.sync(m_fd); }

private:
    const FilePlace& m_place;
    BackupDisk& m_disk;
    std::string m_name;
    int m_fd = -1;
    int m_error = 0;
};

// Gives the new file the old one's group and mode. The group first, since
// changing it clears the set-group-ID bit the mode may set.
int copyGroupAndMode(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        return errno;
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Whether `file` is still the one read: as long, and holding the same bytes.
bool stillAsRead(ByteFile& file, std::span<const std::uint8_t> bytesRead)
{
    const std::optional<FileIdentity> now = file.identity();
    if (now && now->size != static_cast<std::int64_t>(bytesRead.size()))
        return false;
    std::vector<std::uint8_t> bytes(bytesRead.size());
    return file.readAt(0, bytes) && std::ranges::equal(bytes, bytesRead);
}

// Whether the name `entry` of the folder holds the file `file` (not a link to it).
bool nameHolds(const FilePlace& place, const std::string& entry, const std::optional<FileIdentity>& file)
{
    const std::optional<FileIdentity> named = place.identityOf(entry);
    return file && named && sameFile(*file, *named);
}

} // namespace

std::string temporaryNameFor(const std::string& name, std::string_view suffix)
{
    // Hidden, and named after the file, so that one left by a power cut is
    // recognised by a person browsing the folder.
    return "." + name + ".quelmar-" + std::string(suffix);
}

std::optional<FileError> replaceFile(const ReplacedFile& old, const std::string& path,
                                     std::span<const std::uint8_t> bytes, BackupDisk& disk,
                                     std::string_view whyOwner)
{
    const FilePlace& place = old.place;
    const std::optional<FileIdentity> oldIdentity = old.file.identity();
    struct stat oldInfo {};
    if (::fstatat(place.folderFd(), place.name().c_str(), &oldInfo, AT_SYMLINK_NOFOLLOW) != 0 || !oldIdentity ||
        !sameFile(identityOf(oldInfo), *oldIdentity))
        return FileError{path, savedMeanwhileReason()};
    // The new file is this user's: the old one must be too, or the swap
    // would hand another user's save state to this one (root included, who
    // could give it away but should not decide to).
    if (oldInfo.st_uid != ::geteuid())
        return notWritten(path, "the file belongs to another user; " + std::string(whyOwner));

    const SignalHold hold;
    TemporaryFile file(place, disk);
    if (file.fd() < 0) {
        return notWritten(path, "cannot create the new file beside it in " + place.folderPath() + ": " +
                                    systemMessage(file.error()));
    }
    if (const int error = copyGroupAndMode(file.fd(), oldInfo)) {
        return notWritten(path, "cannot give the new file the old one's group and rights (" + systemMessage(error) +
                                    "); " + std::string(whyOwner));
    }
    if (const int error = writeAll(disk, file.fd(), bytes))
        return notWritten(path, "cannot write the new file: " + systemMessage(error));
    struct stat newInfo {};
    ::fstat(file.fd(), &newInfo);
    const std::optional<FileIdentity> newIdentity = identityOf(newInfo);
    if (const int error = file.sync())
        return notWritten(path, "cannot write the new file to the disk: " + systemMessage(error));

    int error = disk.exchange(place.folderFd(), file.name(), place.name());
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // A file system that cannot swap two names: the same check, made
        // just before an ordinary rename instead of just after a swap.
        if (!nameHolds(place, place.name(), oldIdentity) || !stillAsRead(old.file, old.bytesRead))
            return FileError{path, savedMeanwhileReason()};
        noteFileStep(FileStep::Rename, place.folderFd(), place.name());
        error = ::renameat(place.folderFd(), file.name().c_str(), place.folderFd(), place.name().c_str()) == 0 ? 0
                                                                                                              : errno;
        if (error != 0)
            return notWritten(path, "cannot put the new file in its place: " + systemMessage(error));
        file.release();
    } else if (error != 0) {
        return notWritten(path, "cannot put the new file in its place: " + systemMessage(error));
    } else if (!nameHolds(place, file.name(), oldIdentity) || !stillAsRead(old.file, old.bytesRead)) {
        // The name held another program's newer save, or the file read was
        // rewritten since: it goes back under its name as it is.
        if (const int back = disk.exchange(place.folderFd(), file.name(), place.name()); back != 0) {
            file.release();
            return FileError{path, "another program saved the file while this save was written, and putting its "
                                   "save back under its name failed (" + systemMessage(back) + "): it is in " +
                                   place.folderPath() + "/" + file.name() + "; rename it back",
                             FileProblem::Other, false};
        }
        // Only a name that holds our own new file is removed.
        if (!nameHolds(place, file.name(), newIdentity))
            file.release();
        if (syncStoreFolder(disk, place.folderFd()) != 0) {
            return FileError{path, savedMeanwhileReason() + " (its name may not have reached the disk yet)",
                             FileProblem::Other, false};
        }
        return FileError{path, savedMeanwhileReason()};
    }
    // The old file, now under the temporary name, goes; one sync of the
    // folder makes both changes last.
    if (!file.name().empty())
        (void)disk.removeName(place.folderFd(), file.name());
    file.release();
    if (const int folderError = syncStoreFolder(disk, place.folderFd())) {
        return FileError{path, systemMessage(folderError) + "; the save was written but may not have reached the disk",
                         FileProblem::Other, false};
    }
    return std::nullopt;
}

void removeLeftoverCopies(const BackupStore& store, const std::string& statePath)
{
    if (store.root().empty())
        return;
    PlacedFile state = openPlacedFile(statePath, OpenMode::ReadOnly);
    if (!state.place)
        return;
    const FilePlace& place = *state.place;
    // Nearly every open finds none: a look at the names first.
    const int listFd = ::openat(place.folderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!folder) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    const std::string prefix = temporaryNameFor(place.name(), "");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            names.push_back(name);
    }
    ::closedir(folder);
    if (names.empty())
        return;

    const BackupListing listing = store.list(statePath);
    if (!listing.ok() || listing.entries.empty())
        return;
    const auto isBackup = [&](const std::vector<std::uint8_t>& bytes, bool newestOnly) {
        const std::uint64_t sum = checksumOf(bytes);
        for (std::size_t i = 0; i < (newestOnly ? 1 : listing.entries.size()); ++i) {
            if (listing.entries[i].checksum == sum)
                return true;
        }
        return false;
    };
    // Compressed states are never larger than this; nothing larger is read.
    const auto readSmall = [](ByteFile& file, std::vector<std::uint8_t>& bytes) {
        if (file.size() > static_cast<std::int64_t>(kMaxDecodedSize))
            return false;
        bytes.resize(static_cast<std::size_t>(file.size()));
        return file.readAt(0, bytes);
    };
    std::vector<std::uint8_t> named;
    const bool namedIsNewestBackup = readSmall(*state.file, named) && isBackup(named, true);

    for (const std::string& name : names) {
        OpenedFile copy = openByteFileIn(place.folderFd(), name, OpenMode::ReadOnly);
        if (!copy.file)
            continue;
        const std::optional<FileIdentity> identity = copy.file->identity();
        std::vector<std::uint8_t> bytes;
        // Only a copy whose save is over (its lock is free) and that holds
        // nothing that exists nowhere else: the file the save swapped out,
        // kept as a backup; or a new file that never took the name, beside
        // the very file the newest backup holds. Anything else (an
        // emulator's save caught in the middle of a swap being undone) stays.
        struct stat info {};
        const bool over = identity && ::fstatat(place.folderFd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          info.st_uid == ::geteuid() &&
                          copy.file->lock(LockKind::Shared, std::chrono::milliseconds(0)) == LockOutcome::Locked &&
                          readSmall(*copy.file, bytes);
        if (over && (isBackup(bytes, false) || namedIsNewestBackup) && place.identityOf(name) &&
            sameFile(*place.identityOf(name), *identity))
            ::unlinkat(place.folderFd(), name.c_str(), 0);
    }
}

} // namespace quelmar
