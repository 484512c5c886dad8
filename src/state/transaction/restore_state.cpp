// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restore_state.h"

#include "file_replacement.h"
#include "unlocked_change.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "state/os/failure_words.h"
#include "state/os/signal_hold.h"
#include "state/store/checksum.h"

#include <algorithm>
#include <memory>

namespace quelmar {

namespace {

// Two buffers of one piece each, whatever the file's length.
struct Pieces {
    explicit Pieces(std::int64_t size)
        : size(size), pieceSize(static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, BackupFolder::kCopyPiece))),
          first(new std::uint8_t[pieceSize]), second(new std::uint8_t[pieceSize])
    {
    }

    [[nodiscard]] std::span<std::uint8_t> at(const std::unique_ptr<std::uint8_t[]>& buffer, std::int64_t offset) const
    {
        return {buffer.get(), static_cast<std::size_t>(std::min<std::int64_t>(size - offset, pieceSize))};
    }

    std::int64_t size;
    std::size_t pieceSize;
    std::unique_ptr<std::uint8_t[]> first;
    std::unique_ptr<std::uint8_t[]> second;
};

// Whether the backup still has the bytes it was kept with.
bool matchesChecksum(ByteFile& backup, const BackupEntry& entry, Pieces& pieces, std::string& error)
{
    if (!entry.checksum)
        return true; // kept by an earlier version, without one
    Checksum checksum;
    for (std::int64_t offset = 0; offset < pieces.size; offset += static_cast<std::int64_t>(pieces.pieceSize)) {
        if (!backup.readAt(offset, pieces.at(pieces.first, offset))) {
            error = backup.lastError();
            return false;
        }
        checksum.add(pieces.at(pieces.first, offset));
    }
    return checksum.value() == *entry.checksum;
}

// Whether the file already holds every byte of the backup.
bool holdsAlready(ByteFile& file, ByteFile& backup, Pieces& pieces, std::string& error)
{
    for (std::int64_t offset = 0; offset < pieces.size; offset += static_cast<std::int64_t>(pieces.pieceSize)) {
        if (!backup.readAt(offset, pieces.at(pieces.first, offset))) {
            error = backup.lastError();
            return false;
        }
        if (!file.readAt(offset, pieces.at(pieces.second, offset))) {
            error = file.lastError();
            return false;
        }
        if (!std::ranges::equal(pieces.at(pieces.first, offset), pieces.at(pieces.second, offset)))
            return false;
    }
    return true;
}

// After a failed write: the backup just kept goes back, and the message says
// what the file holds now.
FileError undo(ByteFile& file, WriteJournal& journal, const std::string& path, const std::string& reason)
{
    const std::string problem = putBackup(file, journal.folder(), journal.before());
    if (problem.empty()) {
        journal.cancel();
        return FileError{path, reason + "; the file was left as it was"};
    }
    // The record stays: the next open tries again.
    return FileError{path, reason + "; putting the old bytes back failed too (" + problem +
                               "), so the file may hold part of this restore; opening it again puts it back",
                     FileProblem::Other, false};
}

// The first bytes of a file, enough to tell whether it is compressed.
std::vector<std::uint8_t> headOf(ByteFile& file, std::string& error)
{
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(file.size(), kSignatureLength)));
    if (!file.readAt(0, head))
        error = file.lastError();
    return head;
}

// A compressed file, or a compressed backup, cannot be written in place: its
// length and every byte after the first change can differ. It is put back
// whole instead, beside the file and renamed over it, so a kill leaves the
// old file or the new one and never a mix. What it replaces is kept first.
SaveResult replaceWhole(ByteFile& file, BackupStore& store, const BackupEntry& backup, const std::string& path,
                        bool unlocked, const FilePlace* givenPlace, std::string_view slot)
{
    PlacedFile opened;
    if (!givenPlace) {
        opened = openPlacedFile(path, OpenMode::ReadOnly);
        if (!opened.place || !opened.place->holds(file))
            return failedSave({path, savedMeanwhileReason()});
    }
    const FilePlace& place = givenPlace ? *givenPlace : *opened.place;
    const std::int64_t size = file.size();
    if (size > static_cast<std::int64_t>(kMaxDecodedSize)) {
        return failedSave({path, notWritten("the file is " + std::to_string(size) +
                                        " bytes long, more than any compressed save state")});
    }
    BackupBytes kept = store.read(backup); // checks the checksum again
    if (!kept.ok())
        return failedSave({kept.error->path, notWritten(kept.error->reason)});
    const DecodeResult decoded = decodeState(kept.bytes, slot);
    if (!decoded.ok())
        return failedSave({path, notWritten("the backup cannot be put back: it is " + decoded.refusal)});
    std::vector<std::uint8_t> now(static_cast<std::size_t>(size));
    if (!file.readAt(0, now))
        return failedSave({path, notWritten(file.lastError())});
    // One slot of an archive goes back into the archive as it is now, so
    // that the states the emulator saved since stay.
    std::vector<std::uint8_t> newFile;
    if (!slot.empty()) {
        SlotTransplant transplant = withSlotOf(now, kept.bytes, slot);
        if (!transplant.ok())
            return failedSave({path, notWritten(transplant.refusal)});
        if (!transplant.changes)
            return {{}, std::nullopt, std::nullopt, false, unlocked};
        newFile = std::move(transplant.file);
    } else if (now == kept.bytes) {
        return {{}, std::nullopt, std::nullopt, false, unlocked};
    }
    const std::span<const std::uint8_t> written = slot.empty() ? std::span<const std::uint8_t>(kept.bytes) : newFile;
    const SignalHold hold;
    // The backup's folder is chosen by the file that is open and locked.
    const ResolvedPath storePath = storePathOf(file, path);
    if (std::optional<FileError> refusal = store.keep(storePath, now))
        return failedSave({path, notWritten(refusal->reason), FileProblem::BackupFailed});
    if (std::optional<FileError> error = replaceFile({place, file, now}, path, written, store.disk()))
        return failedSave(std::move(*error));
    pruneBackups(store, storePath);
    return {{}, std::nullopt, std::nullopt, true, unlocked};
}

} // namespace

SaveResult commitRestore(ByteFile& file, BackupStore& store, const BackupEntry& backup, const std::string& path,
                         std::chrono::milliseconds lockWait, const FilePlace* place, std::string_view slot)
{
    OpenedFile opened = store.open(backup);
    if (!opened.file)
        return failedSave({backup.path, notWritten(opened.error)});
    ByteFile& source = *opened.file;
    const std::int64_t size = source.size();
    if (size > kMaxStateSize)
        return failedSave({backup.path, notWritten(tooLargeForAStateReason(size))});
    // A backup is judged by its own format: a small compressed state is
    // far shorter than the least a ZSNES state needs.
    if (std::optional<std::string> refusal = stateRefusal(source, slot))
        return failedSave({backup.path, notWritten(*refusal)});
    Pieces pieces(size);
    std::string error;
    if (!matchesChecksum(source, backup, pieces, error))
        return failedSave({backup.path, notWritten(error.empty() ? BackupStore::damagedReason() : error)});

    bool unlocked = false;
    if (std::optional<FileError> refusal = lockForWriting(file, path, lockWait, unlocked))
        return failedSave(std::move(*refusal));
    // An emulator that renamed a new save over the name while the restore
    // waited for the lock: that save is not written over.
    if (place && !place->holds(file))
        return failedSave({path, savedMeanwhileReason()});
    std::string fileHeadError;
    std::string backupHeadError;
    const std::vector<std::uint8_t> fileHead = headOf(file, fileHeadError);
    const std::vector<std::uint8_t> backupHead = headOf(source, backupHeadError);
    if (!fileHeadError.empty())
        return failedSave({path, notWritten(fileHeadError)});
    if (!backupHeadError.empty())
        return failedSave({backup.path, notWritten(backupHeadError)});
    if (isCompressed(fileHead) || isCompressed(backupHead) || !slot.empty())
        return replaceWhole(file, store, backup, path, unlocked, place, slot);
    if (file.size() != size) {
        return failedSave({path, notWritten("the file is " + std::to_string(file.size()) + " bytes long, the backup " +
                                        std::to_string(size) + "; only a file of the same length is restored")});
    }
    if (holdsAlready(file, source, pieces, error))
        return {{}, std::nullopt, std::nullopt, false, unlocked};
    if (!error.empty())
        return failedSave({path, notWritten(error)});

    const SignalHold hold;
    JournalStart started = beginWrite(store, file, path, {{}, backup.name});
    if (started.error)
        return failedSave({path, notWritten(started.error->reason), started.error->problem});
    WriteJournal& journal = *started.journal;

    Checksum written;
    std::vector<std::uint8_t> around;
    for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieces.pieceSize)) {
        const std::span<std::uint8_t> piece = pieces.at(pieces.first, offset);
        const std::int64_t end = offset + static_cast<std::int64_t>(piece.size());
        if (!source.readAt(offset, piece))
            return failedSave(undo(file, journal, path, "the backup could not be read: " + source.lastError()));
        if (offset == 0) {
            // Keeping the backup took a while: an emulator that saved the
            // slot in place meanwhile is not written over. Checked last
            // thing before the first write.
            const FileAroundRuns beforeWrite = readAroundRuns(file, size, {}, around);
            if (beforeWrite.error.empty() && journal.before().checksum &&
                beforeWrite.outside != *journal.before().checksum) {
                journal.cancel();
                return failedSave({path, savedMeanwhileReason()});
            }
        }
        if (std::optional<FileError> cut = checkBeforeWrite(file, path, size, end, offset > 0)) {
            journal.cancel();
            return failedSave(std::move(*cut));
        }
        written.add(piece);
        if (!file.writeAt(offset, piece))
            return failedSave(undo(file, journal, path, file.lastError()));
    }
    // Read twice: a backup that changed between the check and the copy is
    // not left in the file.
    if (backup.checksum && written.value() != *backup.checksum)
        return failedSave(undo(file, journal, path, "the backup changed while it was restored"));
    if (!file.sync()) {
        return failedSave({path, file.lastError() + "; the restore was written but may not have reached the disk",
                       FileProblem::Other, false});
    }
    // Every byte as the backup has it, or another program wrote the file
    // while it was restored, and a success would be a lie.
    const FileAroundRuns afterSync = readAroundRuns(file, size, {}, around);
    if (afterSync.error.empty() && afterSync.outside != written.value()) {
        journal.cancel();
        return failedSave({path, "another program, which took no lock, wrote the file while it was restored, so it "
                                 "may hold a mix of that program's bytes and the backup's; look at the file (" +
                                 journal.before().path + " holds it as it was before the restore)",
                           FileProblem::Other, false});
    }
    journal.finish();
    if (std::optional<FileError> changed = checkStillInPlace(file, path, size))
        return failedSave(std::move(*changed));
    return {{}, std::nullopt, std::nullopt, true, unlocked};
}

SaveResult restoreState(const std::string& path, BackupStore& store, const BackupEntry& backup,
                        std::chrono::milliseconds lockWait, std::string_view slot)
{
    PlacedFile opened = openPlacedFile(path, OpenMode::ReadWrite);
    if (!opened.file)
        return failedSave({path, notWritten(opened.error)});
    SaveResult result = commitRestore(*opened.file, store, backup, path, lockWait, &*opened.place, slot);
    // A network file system may report a failed write only now.
    if (!opened.file->close() && result.changedBytes) {
        result.error = FileError{path, opened.file->lastError() +
                                           "; the restore was written but may not have reached the disk",
                                 FileProblem::Other, false};
    }
    return result;
}

} // namespace quelmar
