// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Copies of save states as they were before a save changed them, kept in the
// user's data folder so that a save gone wrong can be undone.
//
// Each save state has a folder of its own, told apart by the file's absolute
// path with symbolic links resolved: two "slot.zst" in different game
// folders never mix, and a link shares its target's history. A copy is
// written to a temporary name, synced, and only then given its final name,
// so a backup is either complete or absent. Each backup's name holds a number
// one above every other in its folder, which orders them whatever the clock
// said, the time it was taken (to show), and a checksum of its bytes, which
// tells a backup damaged since. Every folder is reached and checked as
// store_folder.h describes, so nobody else can plant, swap or change a backup.
#pragma once

#include "backup_disk.h"
#include "backup_folder.h"
#include "state/game/state_values.h"
#include "state/os/byte_file.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar {

/// A backup's bytes, or why they cannot be read.
struct BackupBytes {
    std::vector<std::uint8_t> bytes;  ///< the whole backup when error is empty
    std::optional<FileError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// The backups of one save state, or why they cannot be listed.
struct BackupListing {
    std::vector<BackupEntry> entries; ///< newest first; empty when error is set
    std::optional<FileError> error;   ///< the folder is not safe or cannot be read

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

/// A save state's path as the store files it: absolute, links resolved,
/// found once (by resolvedStatePath, or through the open file: see
/// ByteFile::systemPath) and never resolved again, so that a name turned
/// into a link meanwhile cannot send a backup to another file's folder.
struct ResolvedPath {
    std::string path;
};

class BackupStore {
public:
    /// How many backups of one save state a save leaves behind.
    static constexpr std::size_t kKept = 20;
    /// Where the time that stamps a new backup comes from.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// A store in the folder `root` (absolute), created when the first backup is kept.
    explicit BackupStore(std::string root);
    /// The same, writing through `disk` (tests use this to make writes fail).
    BackupStore(std::string root, BackupDisk& disk);

    /// The user's backups folder: $XDG_DATA_HOME when it is an absolute path,
    /// else ~/.local/share, followed by /quelmar-editor/backups. Empty when
    /// neither names a home folder.
    [[nodiscard]] static std::string defaultRoot();

    [[nodiscard]] const std::string& root() const { return m_root; }
    [[nodiscard]] BackupDisk& disk() const { return *m_disk; }

    /// Stamps new backups with the time `clock` gives (tests use a clock that
    /// is behind or ahead); the system's clock by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    [[nodiscard]] std::chrono::system_clock::time_point now() const { return m_clock(); }

    /// The folder that holds the backups of the save state at `statePath`.
    [[nodiscard]] std::string folderFor(const std::string& statePath) const;

    /// Keeps a copy of `wholeFile`, the current bytes of the save state at
    /// `statePath`; nothing when it was kept. On failure no backup and no
    /// temporary file is left, and the reason names the folder and what the
    /// system said, or which folder is not safe. Signals wait while it copies.
    [[nodiscard]] std::optional<FileError> keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile);

    /// The same, copying the whole of an open file through a buffer of
    /// bounded size (BackupFolder::kCopyPiece), whatever its length.
    [[nodiscard]] std::optional<FileError> keep(const std::string& statePath, ByteFile& file);
    /// The same for a path resolved already.
    [[nodiscard]] std::optional<FileError> keep(const ResolvedPath& statePath, ByteFile& file);
    [[nodiscard]] std::optional<FileError> keep(const ResolvedPath& statePath, std::span<const std::uint8_t> wholeFile);

    /// The backups of the save state at `statePath`, newest first. Temporary
    /// files and anything else in the folder are left out; a missing folder
    /// has none; a folder that is not safe is an error and lists nothing.
    [[nodiscard]] BackupListing list(const std::string& statePath) const;

    /// Removes all but the `keepCount` newest backups of the save state
    /// (never one that `spared` names for the records of interrupted saves),
    /// and the temporary files of copies that never finished. A backup that
    /// cannot be removed stays; nothing is reported. The store knows nothing
    /// of those records: the write transaction above it says what they need.
    void prune(const std::string& statePath, std::size_t keepCount, const BackupFolder::SparedBackups& spared);
    void prune(const ResolvedPath& statePath, std::size_t keepCount, const BackupFolder::SparedBackups& spared);

    /// A backup's bytes, read whole through its checked folder and checked
    /// against the checksum kept with it: a damaged backup is an error.
    [[nodiscard]] BackupBytes read(const BackupEntry& entry) const;

    /// Opens a backup for reading through its checked folder, for a caller
    /// that reads it in pieces; never through a link.
    [[nodiscard]] OpenedFile open(const BackupEntry& entry) const;

    /// The same, once its bytes, read in pieces of BackupFolder::kCopyPiece,
    /// have been found to match the checksum kept with it: a damaged backup
    /// is an error (damagedReason).
    [[nodiscard]] OpenedFile openChecked(const BackupEntry& entry) const;

    /// The folder of `statePath`'s backups, checked (and for writing, locked:
    /// see BackupFolder), made when missing with AsNeeded, together with a
    /// note in it naming the save state.
    [[nodiscard]] BackupFolder::Opening openFolder(const std::string& statePath, FolderCreation creation,
                                                   FolderAccess access) const;
    /// The same for a path resolved already.
    [[nodiscard]] BackupFolder::Opening openFolder(const ResolvedPath& statePath, FolderCreation creation,
                                                   FolderAccess access) const;

    /// "cannot keep a backup in FOLDER: PROBLEM", about the save state.
    [[nodiscard]] FileError keepFailure(const std::string& statePath, const std::string& problem) const;
    /// The same naming the folder of a path resolved already.
    [[nodiscard]] FileError keepFailure(const std::string& statePath, const ResolvedPath& resolved,
                                        const std::string& problem) const;

    /// The reason given for a backup whose bytes no longer match its checksum.
    [[nodiscard]] static std::string damagedReason();

private:
    std::string m_root;
    BackupDisk* m_disk = &systemBackupDisk();
    Clock m_clock = [] { return std::chrono::system_clock::now(); };
};

/// The save state's absolute path with symbolic links resolved, as the store
/// tells save states apart.
[[nodiscard]] std::string resolvedStatePath(const std::string& statePath);

} // namespace quelmar
