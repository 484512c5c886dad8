// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_repair.h"

#include "file_replacement.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/os/signal_hold.h"
#include "state/store/checksum.h"

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace quelmar {

namespace {

// What a file holds, compared byte by byte with the file before the write
// and with the file as the write meant to leave it.
struct Comparison {
    bool allAfter = true;  ///< every byte as the write meant it
    bool allBefore = true; ///< every byte as before the write
    bool onlyThese = true; ///< every byte one or the other
    std::uint64_t beforeChecksum = 0;
    std::string error;
};

// Reads the file, the backup from before and what the write meant to leave,
// piece by piece, never more than a few pieces in memory.
Comparison compare(ByteFile& file, ByteFile& before, ByteFile* afterFile, const std::vector<ByteSpan>& spans)
{
    Comparison result;
    Checksum checksum;
    const std::int64_t size = before.size();
    const std::size_t pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, BackupFolder::kCopyPiece));
    std::vector<std::uint8_t> now(pieceSize);
    std::vector<std::uint8_t> old(pieceSize);
    std::vector<std::uint8_t> meant(pieceSize);
    if (afterFile && afterFile->size() != size) {
        result.error = "the backup it restored is not as long as the file";
        return result;
    }
    for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieceSize)) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, pieceSize));
        const auto piece = [&](std::vector<std::uint8_t>& bytes) { return std::span(bytes).first(length); };
        if (!file.readAt(offset, piece(now))) {
            result.error = file.lastError();
            return result;
        }
        if (!before.readAt(offset, piece(old))) {
            result.error = "the copy from before it cannot be read: " + before.lastError();
            return result;
        }
        checksum.add(piece(old));
        if (afterFile) {
            if (!afterFile->readAt(offset, piece(meant))) {
                result.error = "the backup it restored cannot be read: " + afterFile->lastError();
                return result;
            }
        } else {
            std::ranges::copy(piece(old), meant.begin());
            for (const ByteSpan& span : spans) {
                const std::int64_t from = std::max(span.offset, offset);
                const std::int64_t to = std::min(span.end(), offset + static_cast<std::int64_t>(length));
                for (std::int64_t at = from; at < to; ++at)
                    meant[static_cast<std::size_t>(at - offset)] = span.bytes[static_cast<std::size_t>(at - span.offset)];
            }
        }
        for (std::size_t i = 0; i < length; ++i) {
            const bool isOld = now[i] == old[i];
            const bool isMeant = now[i] == meant[i];
            result.allBefore = result.allBefore && isOld;
            result.allAfter = result.allAfter && isMeant;
            result.onlyThese = result.onlyThese && (isOld || isMeant);
        }
    }
    result.beforeChecksum = checksum.value();
    return result;
}

SaveRepair failedRepair(const std::string& statePath, const std::string& reason)
{
    return {RepairOutcome::Failed, 0, FileError{statePath, reason, FileProblem::Other, false}};
}

// Opens the save state for writing and takes its lock, as a save does; a
// failure, when it cannot, for the record about it to tell.
std::optional<SaveRepair> lockState(OpenedFile& opened, const std::string& statePath,
                                    std::chrono::milliseconds lockWait)
{
    opened = openByteFile(statePath, OpenMode::ReadWrite);
    if (!opened.file)
        return failedRepair(statePath, opened.error);
    switch (opened.file->lock(LockKind::Exclusive, lockWait)) {
    case LockOutcome::Locked:
    case LockOutcome::NotSupported:
        return std::nullopt;
    case LockOutcome::InUse:
        return SaveRepair{RepairOutcome::Failed, 0,
                          FileError{statePath, inUseReason("it could not be looked at"), FileProblem::InUse}};
    case LockOutcome::Failed:
        break;
    }
    return failedRepair(statePath, opened.file->lastError());
}

// Looks at the file the record is about, open and locked. `keepRecord` tells
// whether trying again later could do better.
SaveRepair repairFile(const BackupFolder& folder, const WriteRecord& record, ByteFile& file,
                      const std::string& statePath, bool& keepRecord)
{
    keepRecord = false;
    const std::optional<FileIdentity> identity = file.identity();
    if (!identity || identity->device != record.file.device || identity->inode != record.file.inode)
        return {RepairOutcome::LeftReplaced, 0, std::nullopt};
    if (identity->size != record.file.size)
        return {RepairOutcome::LeftChanged, 0, std::nullopt};

    const std::vector<BackupEntry> entries = folder.entries();
    const auto before = std::ranges::find(entries, record.beforeBackup, &BackupEntry::name);
    if (before == entries.end())
        return failedRepair(statePath, "the copy from before it is gone");
    OpenedFile beforeFile = folder.openFile(before->name);
    if (!beforeFile.file)
        return failedRepair(statePath, "the copy from before it cannot be read: " + beforeFile.error);
    OpenedFile afterFile;
    if (!record.intended.fromBackup.empty()) {
        afterFile = folder.openFile(record.intended.fromBackup);
        if (!afterFile.file)
            return failedRepair(statePath, "the backup it restored cannot be read: " + afterFile.error);
    }
    const Comparison compared = compare(file, *beforeFile.file, afterFile.file.get(), record.intended.spans);
    if (!compared.error.empty()) {
        keepRecord = true;
        return failedRepair(statePath, compared.error);
    }
    const std::size_t number = static_cast<std::size_t>(before - entries.begin()) + 1;
    // Compared with a damaged copy, the file would look changed by somebody
    // else; and a damaged copy is never written back. Trying again cannot
    // mend it: the user hears it once.
    if (before->checksum && compared.beforeChecksum != *before->checksum)
        return failedRepair(statePath, "the copy from before it " + BackupStore::damagedReason());
    if (compared.allAfter)
        return {RepairOutcome::WasWhole, number, std::nullopt};
    if (!compared.onlyThese)
        return {RepairOutcome::LeftChanged, number, std::nullopt};
    if (!compared.allBefore) {
        const SignalHold hold;
        if (const std::string problem = putBackup(file, folder, *before); !problem.empty()) {
            keepRecord = true;
            SaveRepair failed = failedRepair(statePath, problem);
            failed.backupNumber = number;
            return failed;
        }
    }
    if (!file.close()) {
        keepRecord = true;
        return failedRepair(statePath, file.lastError() + " (while closing the file put back)");
    }
    return {RepairOutcome::PutBack, number, std::nullopt};
}

// The number `backups` gives the backup of that name, or 0.
std::size_t numberOf(const BackupFolder& folder, const std::string& name)
{
    const std::vector<BackupEntry> entries = folder.entries();
    const auto found = std::ranges::find(entries, name, &BackupEntry::name);
    return found == entries.end() ? 0 : static_cast<std::size_t>(found - entries.begin()) + 1;
}

} // namespace

SaveRepair repairInterruptedSave(const BackupStore& store, const std::string& statePath,
                                 std::chrono::milliseconds lockWait)
{
    if (store.root().empty())
        return {};
    // A compressed save killed before it finished leaves its new file, or
    // the old one, under a hidden name beside the state.
    removeLeftoverCopies(store, statePath);
    // Nearly every open finds no record: a look without the folder's lock.
    {
        const BackupFolder::Opening look = store.openFolder(statePath, FolderCreation::Never, FolderAccess::Read);
        if (!look.folder || look.folder->namesStartingWith(BackupFolder::kRecordPrefix).empty())
            return {};
    }
    // The file's lock first, then the folder's: the order a save takes them
    // in, so that a save and a repair at the same moment never wait for each
    // other.
    struct stat now {};
    const bool exists = ::stat(statePath.c_str(), &now) == 0;
    OpenedFile state;
    const std::optional<SaveRepair> notLocked = exists ? lockState(state, statePath, lockWait) : std::nullopt;
    const BackupFolder::Opening opening = store.openFolder(statePath, FolderCreation::Never, FolderAccess::Write);
    if (!opening.folder)
        return {};
    const BackupFolder& folder = *opening.folder;

    SaveRepair told;
    for (const std::string& name : folder.namesStartingWith(BackupFolder::kRecordPrefix)) {
        if (recordIsLive(folder, name))
            continue;
        const std::optional<WriteRecord> record = readRecord(folder, name);
        // Cut short while it was written, which is before any write began.
        if (!record) {
            folder.remove(name);
            continue;
        }
        const bool sameFile = exists && static_cast<std::uint64_t>(now.st_dev) == record->file.device &&
                              static_cast<std::uint64_t>(now.st_ino) == record->file.inode;
        bool keepRecord = sameFile && notLocked.has_value();
        SaveRepair repair = !sameFile  ? SaveRepair{RepairOutcome::LeftReplaced, 0, std::nullopt}
                            : notLocked ? *notLocked
                                        : repairFile(folder, *record, *state.file, statePath, keepRecord);
        if (repair.outcome == RepairOutcome::LeftReplaced)
            repair.backupNumber = numberOf(folder, record->beforeBackup);
        if (!keepRecord)
            folder.remove(name);
        // The file's own record tells the most; another is told only alone.
        if (sameFile || told.outcome == RepairOutcome::NothingToDo)
            told = std::move(repair);
    }
    return told;
}

std::string repairMessage(const SaveRepair& repair, std::string_view shownName)
{
    const std::string start = "The last save to " + std::string(shownName) + " was interrupted";
    const std::string copy = repair.backupNumber > 0 ? "; backup " + std::to_string(repair.backupNumber) +
                                                           " holds it as it was before that save"
                                                     : std::string();
    switch (repair.outcome) {
    case RepairOutcome::NothingToDo:
    case RepairOutcome::WasWhole:
        return {};
    case RepairOutcome::PutBack:
        return start + "; it has been put back as it was before that save";
    case RepairOutcome::LeftChanged:
        return start + ", and another program has written to the file since, so it was left as it is" + copy;
    case RepairOutcome::LeftReplaced:
        return start + ", and another file has taken its name since, so that one was left as it is" + copy;
    case RepairOutcome::Failed:
        return start + ", and putting it back as it was failed: " + (repair.error ? repair.error->reason : "") + copy;
    }
    return {};
}

} // namespace quelmar
