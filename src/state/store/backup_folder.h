// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One save state's folder of backups, reached through the checked walk of
// store_folder.h: what is in it, keeping one more copy, reading one back and
// letting the oldest go. The backup store and the record of a save in
// progress (write_journal.h) both work through it.
#pragma once

#include "backup_disk.h"
#include "store_folder.h"
#include "state/os/byte_file.h"

#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quelmar {

/// One backup of a save state.
struct BackupEntry {
    std::string path; ///< the backup's own file, for messages and listings
    /// When it was taken, by the clock of that moment: shown, never used to order.
    std::chrono::system_clock::time_point taken;
    std::string name; ///< its name in its folder
    /// Its place in the order backups were kept: higher is newer. 0 for one
    /// kept by an earlier version, older than every numbered one.
    std::uint64_t sequence = 0;
    /// The checksum of its bytes when it was kept; none for one kept by an
    /// earlier version, which cannot be checked.
    std::optional<std::uint64_t> checksum;
};

/// Newest first: by number, then, among backups without one, by time.
[[nodiscard]] bool isNewerBackup(const BackupEntry& a, const BackupEntry& b);

/// Whether a folder is opened to read what is in it, or also to change it:
/// a writer holds the folder's lock against other writers while it lives.
enum class FolderAccess : std::uint8_t { Read, Write };

class BackupFolder {
public:
    /// How big a piece of a file a copy reads and writes at once: a save
    /// state of a few hundred kilobytes goes in one piece, and no file needs
    /// more memory than this.
    static constexpr std::size_t kCopyPiece = std::size_t{1} << 20;
    /// Names that begin with this are records of saves in progress.
    static constexpr std::string_view kRecordPrefix = "save-in-progress-";

    /// An opened folder, or why not (see FolderOpening). For writing, waits up
    /// to `lockWait` for another program keeping a backup in it at that moment.
    struct Opening;
    [[nodiscard]] static Opening open(const std::string& storeRoot, const std::string& folderName,
                                      FolderCreation creation, FolderAccess access, BackupDisk& disk,
                                      std::chrono::milliseconds lockWait = kDefaultLockWait);

    [[nodiscard]] const StoreFolder& folder() const { return m_folder; }
    [[nodiscard]] BackupDisk& disk() const { return *m_disk; }
    [[nodiscard]] std::string pathOf(const std::string& name) const;

    /// The backups in the folder, newest first. Temporary files, records,
    /// anything that is not a regular file and other names are left out.
    [[nodiscard]] std::vector<BackupEntry> entries() const;
    /// Names that begin with `prefix`, in no order.
    [[nodiscard]] std::vector<std::string> namesStartingWith(std::string_view prefix) const;
    /// Whether the folder holds a file (of any kind) of that name.
    [[nodiscard]] bool has(const std::string& name) const;

    /// Copies the whole of `source` (source.size() bytes, read in pieces) into
    /// a new backup stamped `taken`, numbered one above the highest in the
    /// folder: written to a temporary name, synced, then given its name.
    /// With `syncName` the folder is synced too, so the name survives a power
    /// cut; a caller that makes more names first syncs once for all. The
    /// problem in the system's words, or empty; on failure nothing is left.
    [[nodiscard]] std::string keep(ByteFile& source, std::chrono::system_clock::time_point taken, bool syncName,
                                   BackupEntry& kept);

    /// Opens a backup, or any other file of the folder, for reading through
    /// the checked folder; never through a link.
    [[nodiscard]] OpenedFile openFile(const std::string& name) const;

    /// Removes a name; true when it is gone.
    bool remove(const std::string& name) const;

    /// Which backups the records of saves in progress (given by name, in the
    /// given folder) still need; only asked when the folder holds any.
    using SparedBackups =
        std::function<std::set<std::string>(const BackupFolder& folder, const std::vector<std::string>& records)>;

    /// Removes all but the `keepCount` newest backups, except those `spared`
    /// names, and the temporary files of copies that never finished.
    void prune(std::size_t keepCount, const SparedBackups& spared) const;

private:
    BackupFolder(StoreFolder folder, BackupDisk& disk, bool lockHeld)
        : m_folder(std::move(folder)), m_disk(&disk), m_lockHeld(lockHeld) {}

    StoreFolder m_folder;
    BackupDisk* m_disk = nullptr;
    std::unique_ptr<FolderLock> m_lock;
    bool m_lockHeld = false;
};

struct BackupFolder::Opening {
    std::optional<BackupFolder> folder; ///< set when it could be opened
    bool missing = false;               ///< it does not exist (only without creation)
    std::string problem;                ///< why it cannot be used
    std::string statePath;              ///< the save state's resolved path, when opened for one
};

/// Reads the whole of a file into memory, at most `limit` bytes; empty with
/// the reason in `error` when it fails or is longer.
[[nodiscard]] std::vector<std::uint8_t> readWholeFile(ByteFile& file, std::int64_t limit, std::string& error);

} // namespace quelmar
