// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Copies of save states as they were before a save changed them, kept in the
// user's data folder so that a save gone wrong can be undone.
//
// Each save state has a folder of its own, told apart by the file's absolute
// path with symbolic links resolved: two "slot.zst" in different game
// folders never mix, and a link shares its target's history. A copy is
// written to a temporary name, synced, and only then given its final name,
// so a backup is either complete or absent. The store never opens the save
// state: it is handed the bytes, which the saving code reads under its lock.
#pragma once

#include "backup_disk.h"
#include "state_values.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar {

/// One backup of a save state.
struct BackupEntry {
    std::string path;                              ///< the backup's own file
    std::chrono::system_clock::time_point taken;   ///< when it was taken
};

/// A backup's bytes, or why they cannot be read.
struct BackupBytes {
    std::vector<std::uint8_t> bytes;  ///< the whole backup when error is empty
    std::optional<FileError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

class BackupStore {
public:
    /// How many backups of one save state a save leaves behind.
    static constexpr std::size_t kKept = 20;

    /// A store in the folder `root`, created when the first backup is kept.
    explicit BackupStore(std::string root);
    /// The same, writing through `disk` (tests use this to make writes fail).
    BackupStore(std::string root, BackupDisk& disk);

    /// The user's backups folder: $XDG_DATA_HOME when it is an absolute path,
    /// else ~/.local/share, followed by /quelmar-editor/backups. Empty when
    /// neither names a home folder.
    [[nodiscard]] static std::string defaultRoot();

    [[nodiscard]] const std::string& root() const { return m_root; }

    /// The folder that holds the backups of the save state at `statePath`.
    [[nodiscard]] std::string folderFor(const std::string& statePath) const;

    /// Keeps a copy of `wholeFile`, the current bytes of the save state at
    /// `statePath`; nothing when it was kept. On failure no backup and no
    /// temporary file is left, and the reason names the folder and what the
    /// system said.
    [[nodiscard]] std::optional<FileError> keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile);

    /// The same, stamped with the time `taken` (tests use this to take
    /// several backups within one clock tick). A backup already named by that
    /// time is never replaced: the new one is stamped a nanosecond later.
    [[nodiscard]] std::optional<FileError> keep(const std::string& statePath, std::span<const std::uint8_t> wholeFile,
                                                std::chrono::system_clock::time_point taken);

    /// The backups of the save state at `statePath`, newest first. Temporary
    /// files and anything else in the folder are left out; a missing folder
    /// has none.
    [[nodiscard]] std::vector<BackupEntry> list(const std::string& statePath) const;

    /// Removes all but the `keepCount` newest backups of the save state, and
    /// temporary files an interrupted copy left long ago. A backup that cannot
    /// be removed stays; nothing is reported.
    void prune(const std::string& statePath, std::size_t keepCount = kKept);

    /// A backup's bytes, read whole.
    [[nodiscard]] BackupBytes read(const BackupEntry& entry) const;

private:
    std::string m_root;
    BackupDisk* m_disk = &systemBackupDisk();
};

} // namespace quelmar
