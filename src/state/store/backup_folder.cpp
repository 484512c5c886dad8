// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_folder.h"

#include "backup_names.h"
#include "checksum.h"
#include "state/os/failure_words.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quelmar {

namespace {

// Copies in progress are named so that no backup name can be mistaken for one.
constexpr std::string_view kTemporaryPrefix = ".incomplete-";

// A name in a folder and, when the file system tells it with the name, what
// kind of file it is (DT_REG, DT_LNK, ...; DT_UNKNOWN when it does not).
struct FolderName {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

// Every name in an open folder, read through a descriptor of its own.
std::vector<FolderName> namesIn(int folderFd)
{
    std::vector<FolderName> names;
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back({std::string(name), entry->d_type});
    }
    ::closedir(dir);
    return names;
}

// Whether a name is a regular file (not a link, a folder or anything else):
// told by the listing where it can, asked of the system where it cannot.
bool isRegularFile(int folderFd, const FolderName& entry)
{
    if (entry.type != DT_UNKNOWN)
        return entry.type == DT_REG;
    struct stat info {};
    return ::fstatat(folderFd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// One copy on its way to the disk. Until it has its final name, giving up
// removes the temporary file, so a failed copy leaves nothing behind.
class PendingCopy {
public:
    PendingCopy(BackupDisk& disk, const StoreFolder& folder) : m_disk(disk), m_folder(folder) {}
    ~PendingCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporaryName.empty())
            ::unlinkat(m_folder.fd(), m_temporaryName.c_str(), 0);
    }
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    // Each of these answers 0 or the errno value of what failed.

    int create()
    {
        static std::atomic<unsigned> s_counter{0};
        // A name left by an earlier process with the same id is skipped.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name =
                std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
            const int error = m_disk.createNew(m_folder.fd(), name, m_fd);
            if (error == 0) {
                m_temporaryName = name;
                return 0;
            }
            m_fd = -1;
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    int writeAll(std::span<const std::uint8_t> bytes) { return quelmar::writeAll(m_disk, m_fd, bytes); }

    int syncAndClose()
    {
        if (const int error = m_disk.sync(m_fd))
            return error;
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

    // Gives the copy its name, numbered `sequence` or, should that number be
    // taken meanwhile, the next free one.
    int rename(std::uint64_t sequence, std::chrono::system_clock::time_point taken, std::uint64_t checksum,
               std::string& finalName)
    {
        for (int attempt = 0; attempt < 1000; ++attempt, ++sequence) {
            const std::string name = backupFileName(sequence, taken, checksum);
            const int error = m_disk.renameNoReplace(m_folder.fd(), m_temporaryName, name);
            if (error == 0) {
                m_temporaryName.clear();
                finalName = name;
                return 0;
            }
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

private:
    BackupDisk& m_disk;
    const StoreFolder& m_folder;
    std::string m_temporaryName;
    int m_fd = -1;
};

// Numbers are compared within one folder only; this one is one above all.
std::uint64_t nextSequence(const std::vector<FolderName>& names)
{
    std::uint64_t highest = 0;
    for (const auto& [name, type] : names) {
        if (const std::optional<BackupName> parsed = parseBackupFileName(name))
            highest = std::max(highest, parsed->sequence);
    }
    return highest + 1;
}

} // namespace

bool isNewerBackup(const BackupEntry& a, const BackupEntry& b)
{
    if (a.sequence != b.sequence)
        return a.sequence > b.sequence;
    return a.taken != b.taken ? a.taken > b.taken : a.name > b.name;
}

BackupFolder::Opening BackupFolder::open(const std::string& storeRoot, const std::string& folderName,
                                         FolderCreation creation, FolderAccess access, BackupDisk& disk,
                                         std::chrono::milliseconds lockWait)
{
    Opening opening;
    FolderOpening reached = openStoreFolder(storeRoot, folderName, creation, disk);
    if (!reached.ok()) {
        opening.missing = reached.missing;
        opening.problem = std::move(reached.problem);
        return opening;
    }
    if (access == FolderAccess::Read) {
        opening.folder.emplace(BackupFolder(std::move(reached.folder), disk, false));
        return opening;
    }
    auto lock = std::make_unique<FolderLock>(reached.folder, lockWait);
    if (!lock->acquired()) {
        opening.problem = "another program is keeping a backup of this file at this moment; try again when it has "
                          "finished";
        return opening;
    }
    const bool held = lock->held();
    opening.folder.emplace(BackupFolder(std::move(reached.folder), disk, held));
    opening.folder->m_lock = std::move(lock);
    return opening;
}

std::string BackupFolder::pathOf(const std::string& name) const
{
    return m_folder.path() + "/" + name;
}

namespace {

std::vector<BackupEntry> entriesOf(const BackupFolder& folder, const std::vector<FolderName>& names)
{
    std::vector<BackupEntry> entries;
    for (const FolderName& entry : names) {
        const std::optional<BackupName> parsed = parseBackupFileName(entry.name);
        // Only regular files: a link or a folder of that name is not ours.
        if (!parsed || !isRegularFile(folder.folder().fd(), entry))
            continue;
        entries.push_back({folder.pathOf(entry.name), parsed->taken, entry.name, parsed->sequence, parsed->checksum});
    }
    std::ranges::sort(entries, isNewerBackup);
    return entries;
}

std::vector<std::string> startingWith(const std::vector<FolderName>& names, std::string_view prefix)
{
    std::vector<std::string> found;
    for (const auto& [name, type] : names) {
        if (name.starts_with(prefix))
            found.push_back(name);
    }
    return found;
}

} // namespace

std::vector<BackupEntry> BackupFolder::entries() const
{
    return entriesOf(*this, namesIn(m_folder.fd()));
}

std::vector<std::string> BackupFolder::namesStartingWith(std::string_view prefix) const
{
    return startingWith(namesIn(m_folder.fd()), prefix);
}

bool BackupFolder::has(const std::string& name) const
{
    struct stat info {};
    return ::fstatat(m_folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string BackupFolder::keep(ByteFile& source, std::chrono::system_clock::time_point taken, bool syncName,
                               BackupEntry& kept)
{
    PendingCopy copy(*m_disk, m_folder);
    if (const int error = copy.create())
        return systemMessage(error);
    // Read and written in pieces of a bounded size, whatever the file's.
    const std::int64_t size = source.size();
    const std::size_t pieceSize = static_cast<std::size_t>(std::min<std::int64_t>(size, kCopyPiece));
    const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[std::max<std::size_t>(pieceSize, 1)]);
    Checksum checksum;
    for (std::int64_t offset = 0; offset < size;) {
        const std::span bytes(piece.get(), static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kCopyPiece)));
        if (!source.readAt(offset, bytes))
            return source.lastError();
        checksum.add(bytes);
        if (const int error = copy.writeAll(bytes))
            return systemMessage(error);
        offset += static_cast<std::int64_t>(bytes.size());
    }
    if (const int error = copy.syncAndClose())
        return systemMessage(error);
    std::string name;
    if (const int error = copy.rename(nextSequence(namesIn(m_folder.fd())), taken, checksum.value(), name))
        return systemMessage(error);
    // A backup whose name may not survive a power cut counts as not kept.
    if (syncName) {
        if (const int error = syncStoreFolder(*m_disk, m_folder.fd())) {
            remove(name);
            return systemMessage(error);
        }
    }
    const std::optional<BackupName> parsed = parseBackupFileName(name);
    kept = {pathOf(name), taken, name, parsed->sequence, parsed->checksum};
    return {};
}

OpenedFile BackupFolder::openFile(const std::string& name) const
{
    std::string problem;
    const int fd = openStoreFile(m_folder, name, problem);
    if (fd < 0)
        return {nullptr, problem};
    return adoptDescriptor(fd);
}

bool BackupFolder::remove(const std::string& name) const
{
    return ::unlinkat(m_folder.fd(), name.c_str(), 0) == 0 || errno == ENOENT;
}

void BackupFolder::prune(std::size_t keepCount, const SparedBackups& spared) const
{
    // One look at the folder serves for the backups, the records and the
    // temporary files alike.
    const std::vector<FolderName> names = namesIn(m_folder.fd());
    const std::vector<std::string> records = startingWith(names, kRecordPrefix);
    const std::set<std::string> needed = records.empty() || !spared ? std::set<std::string>() : spared(*this, records);
    const std::vector<BackupEntry> all = entriesOf(*this, names);
    for (std::size_t i = keepCount; i < all.size(); ++i) {
        if (!needed.contains(all[i].name))
            remove(all[i].name);
    }
    // Every copy in progress holds the folder's lock, so under it a temporary
    // file can only be left by a copy that was killed or lost power; without
    // the lock (a file system that keeps none) they stay rather than risk
    // another program's copy.
    if (!m_lockHeld)
        return;
    for (const std::string& name : startingWith(names, kTemporaryPrefix))
        remove(name);
}

std::vector<std::uint8_t> readWholeFile(ByteFile& file, std::int64_t limit, std::string& error)
{
    if (file.size() > limit) {
        error = "it is " + std::to_string(file.size()) + " bytes long, more than any save state";
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (!file.readAt(0, bytes)) {
        error = file.lastError();
        return {};
    }
    return bytes;
}

} // namespace quelmar
