// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing a save's bytes into a file in place, under its lock: only the
// bytes that change, kept first as a backup with a record of the write,
// checked against another program's write before and after, undone when a
// write fails.
#include "save_state.h"

#include "unlocked_change.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/formats/state_diff.h"
#include "state/os/failure_words.h"
#include "state/os/signal_hold.h"

#include <algorithm>

namespace quelmar {

namespace {

// Writes that lie closer together than this share one region: one read of
// the bytes between them and one write of the whole run. Both regions a save
// can have (the party's and the battle's values, the item storage) fit in a
// page of this size, so each reaches the file in one piece.
constexpr std::int64_t kRegionGap = 4096;

// Highest offset + 1 that the writes reach: the shortest file that takes them.
std::int64_t requiredFileSize(const std::vector<ByteWrite>& writes)
{
    std::int64_t size = 0;
    for (const ByteWrite& write : writes)
        size = std::max(size, write.offset + static_cast<std::int64_t>(write.bytes.size()));
    return size;
}

// A run of nearby bytes that a save writes with one call: the bytes the file
// held under the lock, and the same bytes with the save's values laid over them.
struct Region {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> old;
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] bool changes() const { return old != bytes; }
    [[nodiscard]] std::int64_t end() const { return offset + static_cast<std::int64_t>(bytes.size()); }
};

// What the record of the save says it will write.
IntendedWrite intendedWrite(const std::vector<ChangedRun>& runs)
{
    IntendedWrite intended;
    for (const ChangedRun& run : runs)
        intended.spans.push_back({run.offset, run.bytes});
    return intended;
}

// The regions of a list of writes, by offset, not yet read.
std::vector<Region> regionsOf(std::vector<ByteWrite> writes)
{
    std::sort(writes.begin(), writes.end(), [](const ByteWrite& a, const ByteWrite& b) { return a.offset < b.offset; });
    std::vector<Region> regions;
    std::int64_t regionEnd = 0;
    for (const ByteWrite& write : writes) {
        if (regions.empty() || write.offset - regionEnd > kRegionGap)
            regions.push_back({write.offset, {}, {}});
        regionEnd = std::max(regionEnd, write.end());
        regions.back().old.resize(static_cast<std::size_t>(regionEnd - regions.back().offset));
    }
    return regions;
}

void layOver(std::vector<Region>& regions, const std::vector<ByteWrite>& writes)
{
    for (Region& region : regions) {
        region.bytes = region.old;
        for (const ByteWrite& write : writes) {
            if (write.offset >= region.offset && write.end() <= region.offset + static_cast<std::int64_t>(region.old.size()))
                std::copy(write.bytes.begin(), write.bytes.end(), region.bytes.begin() + (write.offset - region.offset));
        }
    }
}

// The bytes the regions change, as runs of neighbours: only these are
// written, never a byte the file already holds, which an emulator may have
// rewritten since it was read.
std::vector<ChangedRun> changedRuns(const std::vector<Region>& regions)
{
    std::vector<ChangedRun> runs;
    for (const Region& region : regions) {
        for (std::size_t i = 0; i < region.bytes.size();) {
            if (region.bytes[i] == region.old[i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < region.bytes.size() && region.bytes[end] != region.old[end])
                ++end;
            runs.push_back({region.offset + static_cast<std::int64_t>(i),
                            {region.old.begin() + static_cast<std::ptrdiff_t>(i),
                             region.old.begin() + static_cast<std::ptrdiff_t>(end)},
                            {region.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                             region.bytes.begin() + static_cast<std::ptrdiff_t>(end)}});
            i = end;
        }
    }
    return runs;
}

// Whether every run reads back as it was before the save.
bool readsBackAsBefore(ByteFile& file, const std::vector<ChangedRun>& runs)
{
    std::vector<std::uint8_t> now;
    for (const ChangedRun& run : runs) {
        now.resize(run.old.size());
        if (!file.readAt(run.offset, now) || now != run.old)
            return false;
    }
    return true;
}

// After another program wrote the file around this save's runs: puts the
// old bytes back where a run still holds all of this save's, since the
// other program's save had them there unless it changed them itself.
ValuesInFile takeOutRuns(ByteFile& file, const std::vector<ChangedRun>& runs)
{
    std::vector<std::uint8_t> now;
    bool failed = false;
    for (const ChangedRun& run : runs) {
        now.resize(run.bytes.size());
        if (!file.readAt(run.offset, now)) {
            failed = true;
            continue;
        }
        if (now == run.bytes && !file.writeAt(run.offset, run.old))
            failed = true;
    }
    failed = !file.sync() || failed;
    return failed ? ValuesInFile::Left : ValuesInFile::TakenOut;
}

// The size checks a save makes under its lock: the file must still be a
// save state, and long enough for every write. The game memory begins at
// `memoryOffset`.
std::optional<FileError> checkSize(std::int64_t size, std::int64_t required, const std::string& path,
                                   std::optional<std::int64_t> exactSize, std::int64_t memoryOffset)
{
    if (exactSize && size != *exactSize) {
        return FileError{path, notWritten("the file is " + std::to_string(size) + " bytes long, the backup " +
                                          std::to_string(*exactSize) + "; only a file of the same length is restored")};
    }
    if (size < memoryOffset + kLoadedEnd)
        return FileError{path, notWritten(tooShortForAStateReason(size))};
    if (size > kMaxStateSize)
        return FileError{path, notWritten(tooLargeForAStateReason(size))};
    if (size >= required)
        return std::nullopt;
    const std::string length = "the file is " + std::to_string(size) + " bytes long";
    if (required > memoryOffset + kSavedEnd) {
        return FileError{path,
                         notWritten(length + ", too short to fill the item storage (it ends at position " +
                                    std::to_string(memoryOffset + kItemStorageEnd) + ")"),
                         FileProblem::TooShortForItemStorage};
    }
    return FileError{path, notWritten(length + ", too short for this save (it writes up to position " +
                                      std::to_string(required) + ")")};
}

// After a failed write: puts back what the file held, then says exactly what
// the file holds now.
FileError undoFailedWrite(ByteFile& file, const std::vector<ChangedRun>& regions, std::size_t failed,
                          const std::string& path, const std::string& reason)
{
    // The failed write may have landed in part, so it is undone too.
    std::string undoError;
    for (std::size_t undo = failed + 1; undo-- > 0;) {
        if (!file.writeAt(regions[undo].offset, regions[undo].old) && undoError.empty())
            undoError = file.lastError();
    }
    if (readsBackAsBefore(file, regions)) {
        // Whatever the undo wrote must reach the disk as surely as a save
        // would, or the disk may still hold part of the save.
        if (!file.sync()) {
            return FileError{path, reason + "; the old bytes were put back, but syncing them failed too (" +
                                       file.lastError() + "), so they may not have reached the disk, which may "
                                                          "still hold part of this save",
                             FileProblem::Other, false};
        }
        return FileError{path, reason + "; the file was left as it was"};
    }
    const std::string why = undoError.empty() ? "reading it back showed other bytes" : undoError;
    return FileError{path, reason + "; putting the old bytes back failed too (" + why +
                               "), so the file may hold part of this save", FileProblem::Other, false};
}

std::string diskMessage(const std::string& reason)
{
    return reason + "; the save was written but may not have reached the disk";
}

} // namespace

SaveResult failedSave(FileError error)
{
    return {{}, std::move(error), std::nullopt, false, false};
}

std::optional<FileError> lockForWriting(ByteFile& file, const std::string& path, std::chrono::milliseconds wait,
                                        bool& unlocked)
{
    unlocked = false;
    switch (file.lock(LockKind::Exclusive, wait)) {
    case LockOutcome::Locked:
        return std::nullopt;
    case LockOutcome::NotSupported:
        unlocked = true;
        return std::nullopt;
    case LockOutcome::InUse:
        return FileError{path, inUseReason("nothing was written"), FileProblem::InUse};
    case LockOutcome::Failed:
        break;
    }
    return FileError{path, notWritten(file.lastError())};
}

SaveResult commitWrites(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path,
                        const SaveOptions& options)
{
    bool unlocked = false;
    if (std::optional<FileError> refusal = lockForWriting(file, path, options.lockWait, unlocked))
        return failedSave(std::move(*refusal));
    // Measured again under the lock: another program may have cut the file
    // since it was opened, and a write past its end would grow it.
    const std::int64_t size = file.size();
    if (std::optional<FileError> error =
            checkSize(size, requiredFileSize(writes), path, options.exactSize, options.memoryOffset))
        return failedSave(std::move(*error));

    if (options.expected) {
        std::array<std::uint8_t, kLoadedByteCount> loaded{};
        if (!file.readAt(options.memoryOffset + kCharacterAddress, loaded))
            return failedSave({path, notWritten(file.lastError())});
        StateValues now = decodeLoadedBytes(loaded);
        if (!changedFields(*options.expected, now).empty())
            return {{}, std::nullopt, std::move(now), false, unlocked};
    }

    std::vector<Region> regions = regionsOf(writes);
    for (Region& region : regions) {
        if (!file.readAt(region.offset, region.old))
            return failedSave({path, notWritten(file.lastError())});
    }
    layOver(regions, writes);
    if (std::ranges::none_of(regions, &Region::changes))
        return {{}, std::nullopt, std::nullopt, false, unlocked};

    const std::vector<ChangedRun> runs = changedRuns(regions);
    // Every other byte of the file as it is under the lock: an emulator
    // that takes no lock may rewrite the file in place at any moment, and
    // this is how the save notices.
    std::vector<std::uint8_t> piece;
    const FileAroundRuns underLock = readAroundRuns(file, size, runs, piece);
    if (!underLock.error.empty())
        return failedSave({path, notWritten(underLock.error)});

    // From the backup's first byte to the last sync: a signal in between
    // would leave a temporary copy behind, or a run written and the next not.
    const SignalHold hold;
    JournalStart started = options.backups ? beginWrite(*options.backups, file, path, intendedWrite(runs))
                                           : JournalStart{};
    if (started.error)
        return failedSave({path, notWritten(started.error->reason), started.error->problem});
    WriteJournal* journal = started.journal ? &*started.journal : nullptr;

    // Keeping the backup took a while: just before the first write, the
    // file must still be the one read.
    const FileAroundRuns beforeWrite = readAroundRuns(file, size, runs, piece);
    if (beforeWrite.error.empty() && (beforeWrite.outside != underLock.outside || !beforeWrite.runsOld)) {
        if (journal)
            journal->cancel();
        return failedSave({path, savedMeanwhileReason()});
    }
    for (std::size_t done = 0; done < runs.size(); ++done) {
        const ChangedRun& run = runs[done];
        if (std::optional<FileError> cut = checkBeforeWrite(file, path, size, run.end(), done > 0)) {
            if (journal)
                journal->cancel(); // another program's file now; nothing to put back
            return failedSave(std::move(*cut));
        }
        if (!file.writeAt(run.offset, run.bytes)) {
            FileError error = undoFailedWrite(file, runs, done, path, file.lastError());
            // Left as it was: nothing to put right at the next open.
            if (journal && error.fileUnchanged)
                journal->cancel();
            return failedSave(std::move(error));
        }
    }
    // Should the sync fail, the record stays: the next open finds whether
    // the file holds the whole save.
    if (!file.sync())
        return failedSave({path, diskMessage(file.lastError()), FileProblem::Other, false});
    // Once more after the sync: every byte the save did not mean to change
    // as it was under the lock, and every byte it did as it meant. Else an
    // emulator wrote the file meanwhile, and a success would be a lie.
    const FileAroundRuns afterSync = readAroundRuns(file, size, runs, piece);
    if (afterSync.error.empty() && (afterSync.outside != underLock.outside || !afterSync.runsNew)) {
        if (journal)
            journal->cancel(); // the emulator's save now: no backup goes back over it
        const ValuesInFile values = afterSync.someRunNew ? takeOutRuns(file, runs) : ValuesInFile::None;
        return failedSave({path, savedMeanwhileReason(values), FileProblem::Other, values != ValuesInFile::Left});
    }
    if (journal)
        journal->finish();
    if (std::optional<FileError> changed = checkStillInPlace(file, path, size))
        return failedSave(std::move(*changed));
    return {{}, std::nullopt, std::nullopt, true, unlocked};
}

std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path)
{
    return commitWrites(file, writes, path).error;
}

SaveResult closeAfter(ByteFile& file, SaveResult result, const std::string& path)
{
    // A network file system may report a failed write only now.
    if (!file.close() && result.changedBytes)
        result.error = FileError{path, diskMessage(file.lastError()), FileProblem::Other, false};
    return result;
}

SaveResult commitAndClose(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path,
                          const SaveOptions& options)
{
    return closeAfter(file, commitWrites(file, writes, path, options), path);
}

std::vector<ByteWrite> writesInFile(std::vector<ByteWrite> memoryWrites, std::int64_t memoryOffset)
{
    for (ByteWrite& write : memoryWrites)
        write.offset += memoryOffset;
    return memoryWrites;
}

} // namespace quelmar
