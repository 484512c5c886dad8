// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The system calls that put a backup on the disk.
//
// The backup store writes through this small interface rather than straight
// to the system so that tests can run the disk full half-way through a copy,
// make a sync or the final rename fail, see which folder is synced after
// which new folder, and check that nothing is left behind. Every call works
// relative to an open folder, never through a path that a symbolic link
// could redirect, and answers like the system does: 0 when it worked, else
// the errno value of its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quelmar {

class BackupDisk {
public:
    virtual ~BackupDisk() = default;

    /// Makes the folder `name` inside the open folder `parentFd`, readable,
    /// writable and searchable by the user only.
    virtual int makeFolder(int parentFd, const std::string& name) = 0;
    /// Creates the file `name` inside the open folder `folderFd`, which must
    /// not exist yet (a link of that name counts), readable and writable by
    /// the user only, and opens it for writing; the descriptor goes to `fd`.
    virtual int createNew(int folderFd, const std::string& name, int& fd) = 0;
    /// Writes some of `bytes` at the end of an open file; how many goes to
    /// `written`, which may be fewer than asked when the disk fills up.
    virtual int write(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) = 0;
    /// Flushes an open file or folder to the disk.
    virtual int sync(int fd) = 0;
    /// Gives `from` the name `to`, both inside the open folder `folderFd`;
    /// EEXIST when `to` already exists, which is never replaced.
    virtual int renameNoReplace(int folderFd, const std::string& from, const std::string& to) = 0;
    /// Swaps the files two names of the open folder `folderFd` hold, in one
    /// step (renameat2 with RENAME_EXCHANGE); EINVAL where the file system
    /// cannot.
    virtual int exchange(int folderFd, const std::string& a, const std::string& b);
    /// Removes the name `name` from the open folder `folderFd`.
    virtual int removeName(int folderFd, const std::string& name);
};

/// The real system.
[[nodiscard]] BackupDisk& systemBackupDisk();

/// Writes all of `bytes` through `disk`, again after an interruption; 0 or
/// the errno value (ENOSPC when a write takes nothing).
[[nodiscard]] int writeAll(BackupDisk& disk, int fd, std::span<const std::uint8_t> bytes);

} // namespace quelmar
