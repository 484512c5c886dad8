// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_store.h"

#include "backup_names.h"
#include "byte_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quelmar {

namespace {

namespace fs = std::filesystem;

// Copies in progress are named so that no backup name can be mistaken for one.
constexpr std::string_view kTemporaryPrefix = ".incomplete-";
// A temporary file this old was left by a copy that never finished: a copy
// takes a moment, and a crash or a power cut is the only way to leave one.
constexpr auto kAbandonedAfter = std::chrono::hours(1);
// Says which save state a folder's backups belong to, for a person browsing it.
constexpr std::string_view kOwnerNoteName = "save-state.txt";

std::string systemMessage(int error)
{
    return std::system_category().message(error);
}

// The save state's absolute path with symbolic links resolved, so a link and
// its target share one folder. A path that cannot be resolved (a folder on the
// way that cannot be searched) keeps its absolute, tidied form.
std::string resolvedPath(const std::string& statePath)
{
    std::error_code error;
    fs::path absolute = fs::absolute(statePath, error);
    if (error)
        absolute = statePath;
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

// Some file systems cannot flush a folder and say so with EINVAL; the copy
// itself is already on the disk then, so that is no reason to refuse a save.
int syncFolder(BackupDisk& disk, const std::string& folder)
{
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = disk.sync(fd);
    ::close(fd);
    return error == EINVAL || error == ENOTSUP ? 0 : error;
}

// Creates the folder and any missing folder above it, each readable by the
// user alone: these are copies of the user's game files.
int makeFolders(BackupDisk& disk, const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const fs::path path(folder);
    if (path.has_parent_path() && path.parent_path() != path) {
        if (const int error = makeFolders(disk, path.parent_path().string()))
            return error;
    }
    if (::mkdir(folder.c_str(), S_IRWXU) != 0) {
        // Made at the same moment by another save, or a file stands there.
        if (errno != EEXIST)
            return errno;
        return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    // The new folder's own name must reach the disk too, or a power cut can
    // take it and every backup in it.
    return syncFolder(disk, path.has_parent_path() ? path.parent_path().string() : ".");
}

// A kindness, not a part of any backup: failing to write it refuses nothing.
void writeOwnerNote(const std::string& folder, const std::string& statePath)
{
    const std::string notePath = folder + "/" + std::string(kOwnerNoteName);
    if (::access(notePath.c_str(), F_OK) == 0)
        return;
    const int fd = ::open(notePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const std::string text = "Backups of the save state " + statePath + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// One copy on its way to the disk. Until it has its final name, giving up
// removes the temporary file, so a failed copy leaves nothing behind.
class PendingCopy {
public:
    PendingCopy(BackupDisk& disk, std::string folder) : m_disk(disk), m_folder(std::move(folder)) {}
    ~PendingCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporaryPath.empty())
            ::unlink(m_temporaryPath.c_str());
    }
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    // Each of these answers 0 or the errno value of what failed.

    int create()
    {
        static std::atomic<unsigned> s_counter{0};
        // A name left by an earlier process with the same id is skipped.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = m_folder + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) +
                                     "-" + std::to_string(s_counter++);
            const int error = m_disk.createNew(path, m_fd);
            if (error == 0) {
                m_temporaryPath = path;
                return 0;
            }
            m_fd = -1;
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    int writeAll(std::span<const std::uint8_t> bytes)
    {
        while (!bytes.empty()) {
            std::size_t written = 0;
            const int error = m_disk.write(m_fd, bytes, written);
            if (error == EINTR)
                continue;
            if (error != 0)
                return error;
            // A regular file that takes nothing has no room left.
            if (written == 0)
                return ENOSPC;
            bytes = bytes.subspan(std::min(written, bytes.size()));
        }
        return 0;
    }

    int syncAndClose()
    {
        if (const int error = m_disk.sync(m_fd))
            return error;
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

    // Gives the copy the name of its time, one nanosecond later for each
    // backup that already holds that name.
    int rename(std::chrono::system_clock::time_point taken)
    {
        for (int attempt = 0; attempt < 1000; ++attempt, taken += std::chrono::nanoseconds(1)) {
            const std::string finalPath = m_folder + "/" + backupFileName(taken);
            const int error = m_disk.renameNoReplace(m_temporaryPath, finalPath);
            if (error == 0) {
                m_temporaryPath.clear();
                m_finalPath = finalPath;
                return 0;
            }
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    // A backup whose name may not survive a power cut counts as not kept.
    int syncName()
    {
        const int error = quelmar::syncFolder(m_disk, m_folder);
        if (error != 0)
            ::unlink(m_finalPath.c_str());
        return error;
    }

private:
    BackupDisk& m_disk;
    std::string m_folder;
    std::string m_temporaryPath;
    std::string m_finalPath;
    int m_fd = -1;
};

std::optional<std::chrono::system_clock::time_point> modificationTime(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
}

} // namespace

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
    return m_root + "/" + backupFolderName(resolvedPath(statePath));
}

std::optional<FileError> BackupStore::keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile)
{
    return keep(statePath, wholeFile, std::chrono::system_clock::now());
}

std::optional<FileError> BackupStore::keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile,
                                           std::chrono::system_clock::time_point taken)
{
    if (m_root.empty())
        return FileError{statePath, "cannot keep a backup: there is no home folder to keep it in"};
    const std::string folder = folderFor(statePath);
    const auto failed = [&](int error) {
        return FileError{statePath, "cannot keep a backup in " + folder + ": " + systemMessage(error)};
    };

    if (const int error = makeFolders(*m_disk, folder))
        return failed(error);
    writeOwnerNote(folder, resolvedPath(statePath));

    PendingCopy copy(*m_disk, folder);
    int error = copy.create();
    if (error == 0)
        error = copy.writeAll(wholeFile);
    if (error == 0)
        error = copy.syncAndClose();
    if (error == 0)
        error = copy.rename(taken);
    if (error == 0)
        error = copy.syncName();
    if (error != 0)
        return failed(error);
    return std::nullopt;
}

std::vector<BackupEntry> BackupStore::list(const std::string& statePath) const
{
    std::vector<BackupEntry> entries;
    // Without a home there is no store, and "/" + a folder name is not one.
    if (m_root.empty())
        return entries;
    std::error_code error;
    for (fs::directory_iterator it(folderFor(statePath), error), end; !error && it != end; it.increment(error)) {
        const std::optional<std::chrono::system_clock::time_point> taken =
            backupTimeFromName(it->path().filename().string());
        // Only regular files: a link or a folder of that name is not ours.
        std::error_code statusError;
        if (taken && it->symlink_status(statusError).type() == fs::file_type::regular)
            entries.push_back({it->path().string(), *taken});
    }
    std::ranges::sort(entries, [](const BackupEntry& a, const BackupEntry& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return entries;
}

void BackupStore::prune(const std::string& statePath, std::size_t keepCount)
{
    if (m_root.empty())
        return;
    const std::vector<BackupEntry> entries = list(statePath);
    for (std::size_t i = keepCount; i < entries.size(); ++i)
        ::unlink(entries[i].path.c_str());

    const auto now = std::chrono::system_clock::now();
    std::error_code error;
    for (fs::directory_iterator it(folderFor(statePath), error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with(kTemporaryPrefix))
            continue;
        const auto modified = modificationTime(it->path());
        if (modified && now - *modified > kAbandonedAfter)
            ::unlink(it->path().c_str());
    }
}

BackupBytes BackupStore::read(const BackupEntry& entry) const
{
    OpenedFile opened = openByteFile(entry.path, OpenMode::ReadOnly);
    if (!opened.file)
        return {{}, FileError{entry.path, opened.error}};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(opened.file->size()));
    if (!opened.file->readAt(0, bytes))
        return {{}, FileError{entry.path, opened.file->lastError()}};
    return {std::move(bytes), std::nullopt};
}

} // namespace quelmar
