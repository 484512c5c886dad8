// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes that no kill, crash or power cut can leave half done, the way a
// rollback journal works.
//
// A save writes up to two regions, a restore the whole file in pieces: a kill
// between two writes would leave part of each. So before the first write the
// whole file is kept as a backup (synced: it is the file's "pre-image"), and a
// record is written beside it, synced with the folder, naming the file (its
// device and inode), the backup, and what the write will put where. The
// record goes after the write's final sync. A record found later means the
// write never finished; save_repair.h looks at the file then and puts the
// backup back when it holds part of the write.
#pragma once

#include "state/game/state_values.h"
#include "state/os/byte_file.h"
#include "state/store/backup_store.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quelmar {

/// What a write is about to put into a file.
struct IntendedWrite {
    /// A save: the bytes each region will hold once written.
    std::vector<ByteSpan> spans;
    /// A restore: the name of the backup (in the file's own folder of the
    /// store) whose bytes replace the whole file.
    std::string fromBackup;
};

/// A record as it is written to the disk.
struct WriteRecord {
    std::string statePath;    ///< the save state's resolved path, for people reading it
    FileIdentity file;        ///< device, inode and length under the write's lock
    std::string beforeBackup; ///< the backup holding the file as it was before
    IntendedWrite intended;

    [[nodiscard]] std::string text() const;
    /// A whole record, or nothing for text that is not one (a record cut
    /// short by a crash while it was written, before any write began).
    [[nodiscard]] static std::optional<WriteRecord> parse(std::string_view text);
    /// Its name in the folder: one per file, so two saves of two files
    /// reached by the same path (one replaced by the other) keep apart.
    [[nodiscard]] static std::string nameFor(const FileIdentity& file);
};

/// A write under way, whose record stays on the disk until finish() or
/// cancel(): destroyed without either (a failed undo, a failed sync), the
/// record stays for the next open to look at.
class WriteJournal {
public:
    WriteJournal(BackupFolder folder, BackupEntry before, std::string recordName, int recordFd);
    ~WriteJournal();
    WriteJournal(WriteJournal&& other) noexcept;
    WriteJournal& operator=(WriteJournal&&) = delete;
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    /// The backup holding the file as it was before the write.
    [[nodiscard]] const BackupEntry& before() const { return m_before; }
    [[nodiscard]] const BackupFolder& folder() const { return m_folder; }

    /// After the write's final sync: the record goes, then the backups beyond
    /// BackupStore::kKept. Removing the record needs no sync: a record that
    /// comes back after a power cut finds the file whole and goes again.
    void finish();
    /// After a failed write was undone and read back as it was: the record
    /// goes, the backup stays.
    void cancel();

private:
    void removeRecord();

    BackupFolder m_folder;
    BackupEntry m_before;
    std::string m_recordName; ///< empty for a file without an identity (in memory): nothing recorded
    int m_recordFd = -1;      ///< its lock tells a live write from one that was killed
};

/// A journal, or why the write must not begin.
struct JournalStart {
    std::optional<WriteJournal> journal;
    std::optional<FileError> error; ///< FileProblem::BackupFailed; nothing was written
};

/// Before the first byte of a write to `file` (open and locked, measured
/// under the lock) changes: keeps a copy of the whole file in `store`, read
/// through `file` in bounded pieces, and the record of `intended`, both synced
/// with their folder. Refused when a record of an earlier write to the same
/// file is still there: that one must be looked at first (save_repair.h).
[[nodiscard]] JournalStart beginWrite(BackupStore& store, ByteFile& file, const std::string& statePath,
                                      const IntendedWrite& intended);

/// The record of that name in a folder, or nothing when it cannot be read or
/// is not a whole record.
[[nodiscard]] std::optional<WriteRecord> readRecord(const BackupFolder& folder, const std::string& name);

/// The backups that the records of that name in a folder need, which
/// pruning spares (see BackupFolder::prune).
[[nodiscard]] std::set<std::string> backupsNeededByRecords(const BackupFolder& folder,
                                                           const std::vector<std::string>& records);

/// Removes all but the `keepCount` newest backups of a save state, sparing
/// every backup that the record of an interrupted save still needs.
void pruneBackups(BackupStore& store, const std::string& statePath, std::size_t keepCount = BackupStore::kKept);
void pruneBackups(BackupStore& store, const ResolvedPath& statePath, std::size_t keepCount = BackupStore::kKept);

/// Where the store files the save state open as `file`: the path the system
/// gives for the open file itself (so a name turned into a link to another
/// file after the open cannot choose the folder), else `statePath`
/// resolved, for a file that lives in memory.
[[nodiscard]] ResolvedPath storePathOf(ByteFile& file, const std::string& statePath);

/// Whether a record's write is still under way in some program (which holds
/// the record's lock), as opposed to one that was killed.
[[nodiscard]] bool recordIsLive(const BackupFolder& folder, const std::string& recordName);

/// Puts the bytes of the backup `before` back over `file` where they differ
/// (never past the file's end), syncs, and reads the file back. Empty when
/// the file reads as the backup now; else what went wrong. Checks the backup
/// against its checksum first and writes nothing when it fails.
[[nodiscard]] std::string putBackup(ByteFile& file, const BackupFolder& folder, const BackupEntry& before);

} // namespace quelmar
