// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_store.h"

#include "backup_names.h"
#include "checksum.h"
#include "state/formats/load_state.h"
#include "state/os/signal_hold.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace quelmar {

namespace {

namespace fs = std::filesystem;

// Says which save state a folder's backups belong to, for a person browsing it.
constexpr std::string_view kOwnerNoteName = "save-state.txt";

// A kindness, not a part of any backup: failing to write it refuses nothing.
void writeOwnerNote(const BackupFolder& folder, const std::string& statePath)
{
    const int fd = ::openat(folder.folder().fd(), std::string(kOwnerNoteName).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const std::string text = "Backups of the save state " + statePath + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Bytes in memory, read as a file, so that a copy of them takes the same way
// as a copy of an open file.
class MemoryBytes final : public ByteFile {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override
    {
        std::copy_n(m_bytes.begin() + offset, out.size(), out.begin());
        return true;
    }
    bool writeAt(std::int64_t, std::span<const std::uint8_t>) override { return false; }
    std::string lastError() const override { return {}; }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::string folderNameOf(const BackupEntry& entry)
{
    return fs::path(entry.path).parent_path().filename().string();
}

} // namespace

std::string resolvedStatePath(const std::string& statePath)
{
    // A path that cannot be resolved (a folder on the way that cannot be
    // searched) keeps its absolute, tidied form.
    std::error_code error;
    fs::path absolute = fs::absolute(statePath, error);
    if (error)
        absolute = statePath;
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

BackupStore::BackupStore(std::string root) : m_root(std::move(root))
{
}

BackupStore::BackupStore(std::string root, BackupDisk& disk) : m_root(std::move(root)), m_disk(&disk)
{
}

std::string BackupStore::defaultRoot()
{
    constexpr std::string_view kBelowDataHome = "/quelmar-editor/backups";
    // A relative XDG_DATA_HOME is to be ignored, like an unset one.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/')
        return dataHome + std::string(kBelowDataHome);
    std::string home;
    if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment && fromEnvironment[0] == '/') {
        home = fromEnvironment;
    } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
        home = user->pw_dir;
    }
    if (home.empty())
        return {};
    return home + "/.local/share" + std::string(kBelowDataHome);
}

std::string BackupStore::folderFor(const std::string& statePath) const
{
    return m_root + "/" + backupFolderName(resolvedStatePath(statePath));
}

FileError BackupStore::keepFailure(const std::string& statePath, const std::string& problem) const
{
    return keepFailure(statePath, ResolvedPath{resolvedStatePath(statePath)}, problem);
}

FileError BackupStore::keepFailure(const std::string& statePath, const ResolvedPath& resolved,
                                   const std::string& problem) const
{
    if (m_root.empty())
        return {statePath, "cannot keep a backup: " + problem, FileProblem::BackupFailed};
    return {statePath, "cannot keep a backup in " + m_root + "/" + backupFolderName(resolved.path) + ": " + problem,
            FileProblem::BackupFailed};
}

std::string BackupStore::damagedReason()
{
    return "it has been damaged since it was kept: its bytes no longer match the checksum kept with it";
}

BackupFolder::Opening BackupStore::openFolder(const std::string& statePath, FolderCreation creation,
                                              FolderAccess access) const
{
    return openFolder(ResolvedPath{resolvedStatePath(statePath)}, creation, access);
}

BackupFolder::Opening BackupStore::openFolder(const ResolvedPath& statePath, FolderCreation creation,
                                              FolderAccess access) const
{
    if (m_root.empty())
        return {std::nullopt, false, "there is no home folder to keep it in", {}};
    const std::string& resolved = statePath.path;
    BackupFolder::Opening opening =
        BackupFolder::open(m_root, backupFolderName(resolved), creation, access, *m_disk, kDefaultLockWait);
    if (opening.folder && creation == FolderCreation::AsNeeded)
        writeOwnerNote(*opening.folder, resolved);
    opening.statePath = resolved;
    return opening;
}

std::optional<FileError> BackupStore::keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile)
{
    MemoryBytes bytes(wholeFile);
    return keep(statePath, bytes);
}

std::optional<FileError> BackupStore::keep(const std::string& statePath, ByteFile& file)
{
    return keep(ResolvedPath{resolvedStatePath(statePath)}, file);
}

std::optional<FileError> BackupStore::keep(const ResolvedPath& statePath, std::span<const std::uint8_t> wholeFile)
{
    MemoryBytes bytes(wholeFile);
    return keep(statePath, bytes);
}

std::optional<FileError> BackupStore::keep(const ResolvedPath& statePath, ByteFile& file)
{
    if (file.size() > kMaxStateSize)
        return keepFailure(statePath.path, statePath, tooLargeForAStateReason(file.size()));
    // A signal in the middle would leave a temporary file behind.
    const SignalHold hold;
    BackupFolder::Opening opening = openFolder(statePath, FolderCreation::AsNeeded, FolderAccess::Write);
    if (!opening.folder)
        return keepFailure(statePath.path, statePath, opening.problem);
    BackupEntry kept;
    if (const std::string problem = opening.folder->keep(file, now(), true, kept); !problem.empty())
        return keepFailure(statePath.path, statePath, problem);
    return std::nullopt;
}

BackupListing BackupStore::list(const std::string& statePath) const
{
    // Without a home there is no store, and "/" + a folder name is not one.
    if (m_root.empty())
        return {};
    const BackupFolder::Opening opening = openFolder(statePath, FolderCreation::Never, FolderAccess::Read);
    if (opening.missing)
        return {};
    if (!opening.folder)
        return {{}, FileError{folderFor(statePath), "cannot use the backups in it: " + opening.problem}};
    return {opening.folder->entries(), std::nullopt};
}

void BackupStore::prune(const std::string& statePath, std::size_t keepCount,
                        const BackupFolder::SparedBackups& spared)
{
    prune(ResolvedPath{resolvedStatePath(statePath)}, keepCount, spared);
}

void BackupStore::prune(const ResolvedPath& statePath, std::size_t keepCount,
                        const BackupFolder::SparedBackups& spared)
{
    if (m_root.empty())
        return;
    const BackupFolder::Opening opening = openFolder(statePath, FolderCreation::Never, FolderAccess::Write);
    if (opening.folder)
        opening.folder->prune(keepCount, spared);
}

OpenedFile BackupStore::open(const BackupEntry& entry) const
{
    if (m_root.empty())
        return {nullptr, "there is no home folder with backups"};
    const BackupFolder::Opening opening =
        BackupFolder::open(m_root, folderNameOf(entry), FolderCreation::Never, FolderAccess::Read, *m_disk);
    if (!opening.folder)
        return {nullptr, opening.missing ? std::string("No such file or directory") : opening.problem};
    return opening.folder->openFile(entry.name);
}

OpenedFile BackupStore::openChecked(const BackupEntry& entry) const
{
    OpenedFile opened = open(entry);
    if (!opened.file || !entry.checksum)
        return opened;
    ByteFile& file = *opened.file;
    const std::int64_t size = file.size();
    const auto pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, BackupFolder::kCopyPiece));
    std::vector<std::uint8_t> piece(pieceSize);
    Checksum checksum;
    for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieceSize)) {
        const std::span<std::uint8_t> bytes =
            std::span(piece).first(static_cast<std::size_t>(std::min<std::int64_t>(size - offset, pieceSize)));
        if (!file.readAt(offset, bytes))
            return {nullptr, file.lastError()};
        checksum.add(bytes);
    }
    if (checksum.value() != *entry.checksum)
        return {nullptr, damagedReason()};
    return opened;
}

BackupBytes BackupStore::read(const BackupEntry& entry) const
{
    OpenedFile opened = open(entry);
    if (!opened.file)
        return {{}, FileError{entry.path, opened.error}};
    std::string error;
    std::vector<std::uint8_t> bytes = readWholeFile(*opened.file, kMaxStateSize, error);
    if (!error.empty())
        return {{}, FileError{entry.path, error}};
    if (entry.checksum && checksumOf(bytes) != *entry.checksum)
        return {{}, FileError{entry.path, damagedReason()}};
    return {std::move(bytes), std::nullopt};
}

} // namespace quelmar
