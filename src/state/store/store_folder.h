// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reaching the backup store's folders so that nobody else can have put
// anything in them.
//
// The store lies under XDG_DATA_HOME, which may point anywhere: into a shared
// /tmp, or below a folder that a group may write. Whoever can write a folder
// on the way can plant a "backup", or swap a folder or a backup for a link to
// one of the user's private files. So every folder is opened from "/" down,
// each relative to the folder before it, and checked before anything is
// looked up in it, as ssh checks the folders of its keys:
// - above the store, each folder must belong to the user or to root and be
//   writable by nobody else, unless it is sticky like /tmp (whose entries
//   only their owners may rename or remove); a symbolic link found there is
//   followed, since only the user or root could have made it;
// - the store's own folders (its top folder and every folder in it) must be
//   real folders, never links, belong to the user and be writable by nobody else.
// Files in a checked folder are opened without following a link and checked
// again through the descriptor, which is then the only way they are read.
#pragma once

#include "backup_disk.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace quelmar {

/// An open folder of the store that passed the checks; closed with it.
class StoreFolder {
public:
    StoreFolder() = default;
    StoreFolder(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~StoreFolder();
    StoreFolder(StoreFolder&& other) noexcept;
    StoreFolder& operator=(StoreFolder&& other) noexcept;
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    /// The folder's path, for messages.
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

enum class FolderCreation : std::uint8_t { Never, AsNeeded };

/// A folder of the store, or why it cannot be used.
struct FolderOpening {
    StoreFolder folder;   ///< open when problem is empty and nothing is missing
    bool missing = false; ///< a folder on the way does not exist yet (only without creation)
    std::string problem;  ///< the system's reason, or which folder is not safe and why

    [[nodiscard]] bool ok() const { return folder.isOpen(); }
};

/// Opens the folder `below` (a relative path, may be empty) of the store whose
/// top folder is `storeRoot` (an absolute path), checking every folder on the
/// way as described above. With FolderCreation::AsNeeded a missing folder is
/// made, for the user alone, and the folder it was made in is synced, so that
/// a power cut cannot take the new folder's name and everything kept in it.
[[nodiscard]] FolderOpening openStoreFolder(const std::string& storeRoot, const std::string& below,
                                            FolderCreation creation, BackupDisk& disk);

/// Opens the file `name` of a checked folder for reading, without following
/// a link; refuses anything but a regular file of the user. The descriptor,
/// or -1 with the reason in `problem`.
[[nodiscard]] int openStoreFile(const StoreFolder& folder, const std::string& name, std::string& problem);

/// Flushes a folder's names to the disk. Some file systems cannot flush a
/// folder and say so with EINVAL; what was written is on the disk then, so
/// that counts as done. 0 or the errno value.
[[nodiscard]] int syncStoreFolder(BackupDisk& disk, int folderFd);

/// A lock on a store folder against other programs keeping backups in it at
/// the same moment, held while it lives (and no longer than the folder stays
/// open). Where the file system keeps no locks, nothing is held, as before
/// there were any.
class FolderLock {
public:
    /// Waits up to `wait` for another holder.
    FolderLock(const StoreFolder& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// False when another program held the lock for the whole wait.
    [[nodiscard]] bool acquired() const { return m_acquired; }
    /// Whether the lock is really held (not merely unsupported).
    [[nodiscard]] bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_acquired = false;
    bool m_held = false;
};

} // namespace quelmar
