// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_writer.h"

#include "file_replacement.h"
#include "unlocked_change.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "state/formats/state_diff.h"
#include "state/os/failure_words.h"

#include <algorithm>
#include <optional>

namespace quelmar {

namespace {

// The locked file as it is now: a ZSNES state, whose game memory lies at
// its fixed place and needs no more reading, or the whole file decoded.
struct LockedState {
    bool zsnes = false;
    std::vector<std::uint8_t> whole;
    std::optional<DecodedState> decoded;
    std::optional<FileError> error;
};

// Whether the file is no longer as it was under the lock: an emulator that
// takes no lock rewrote it in place (its length or change time moved).
bool rewrittenSince(ByteFile& file, const std::optional<FileIdentity>& underLock)
{
    const std::optional<FileIdentity> now = file.identity();
    return underLock && now && (now->size != underLock->size || now->changed != underLock->changed);
}

std::optional<FileError> readFirst(ByteFile& file, const std::string& path, std::vector<std::uint8_t>& bytes,
                                   std::int64_t count, const std::optional<FileIdentity>& underLock)
{
    bytes.resize(static_cast<std::size_t>(count));
    if (file.readAt(0, bytes))
        return std::nullopt;
    // Cut short by an emulator saving meanwhile: that is what to say.
    if (rewrittenSince(file, underLock))
        return FileError{path, savedMeanwhileReason()};
    return FileError{path, notWritten(file.lastError())};
}

LockedState examine(ByteFile& file, const std::string& path, std::string_view slot)
{
    LockedState state;
    const std::int64_t size = file.size();
    const std::optional<FileIdentity> underLock = file.identity();
    std::vector<std::uint8_t> head;
    if ((state.error = readFirst(file, path, head, std::min<std::int64_t>(size, kSignatureLength), underLock)))
        return state;
    if (isZsnesState(head) && slot.empty()) {
        state.zsnes = true;
        return state;
    }
    if (size > static_cast<std::int64_t>(kMaxDecodedSize)) {
        state.error = FileError{path, notWritten("the file is " + std::to_string(size) +
                                                 " bytes long, more than any save state")};
        return state;
    }
    if ((state.error = readFirst(file, path, state.whole, size, underLock)))
        return state;
    // An emulator that rewrote the file in place while it was read leaves
    // a mix of two saves here: that is what to say, not that it is damaged.
    if (rewrittenSince(file, underLock)) {
        state.error = FileError{path, savedMeanwhileReason()};
        return state;
    }
    // A save in place needs only where the game memory lies, so the bytes
    // read go to the decoder rather than a copy; a compressed state keeps
    // them to build the new file from.
    DecodeResult decoded =
        isCompressed(head) ? decodeState(state.whole, slot) : decodeState(std::move(state.whole), slot);
    if (!decoded.ok())
        state.error = FileError{path, notWritten(decoded.refusal)};
    state.decoded = std::move(decoded.state);
    return state;
}

SaveOptions withMemoryAt(const SaveOptions& options, std::int64_t memoryOffset)
{
    SaveOptions moved = options;
    moved.memoryOffset = memoryOffset;
    return moved;
}

// Keeps the backup, replaces the file, and prunes the old backups.
SaveResult replaceWithBackup(const ReplacedFile& old, const std::string& path, std::span<const std::uint8_t> newFile,
                             const SaveOptions& options)
{
    // The backup's folder is chosen by the file that is open and locked.
    const ResolvedPath storePath = storePathOf(old.file, path);
    if (options.backups) {
        if (std::optional<FileError> refusal = options.backups->keep(storePath, old.bytesRead))
            return failedSave({path, notWritten(refusal->reason), FileProblem::BackupFailed});
    }
    BackupDisk& disk = options.backups ? options.backups->disk() : systemBackupDisk();
    if (std::optional<FileError> error = replaceFile(old, path, newFile, disk))
        return failedSave(std::move(*error));
    if (options.backups)
        pruneBackups(*options.backups, storePath);
    return {{}, std::nullopt, std::nullopt, true};
}

// Lays the writes over the decoded game memory and writes the file anew.
SaveResult saveCompressed(const ReplacedFile& old, const std::string& path, DecodedState state,
                          const std::vector<ByteWrite>& memoryWrites, const SaveOptions& options)
{
    if (options.expected) {
        std::optional<StateValues> now = valuesOfGameMemory(state.memory());
        if (now && !changedFields(*options.expected, *now).empty())
            return {{}, std::nullopt, std::move(now), false};
    }
    const std::span<std::uint8_t> memory = state.memory();
    bool changes = false;
    for (const ByteWrite& write : memoryWrites) {
        if (write.offset < 0 || write.end() > static_cast<std::int64_t>(memory.size()))
            return failedSave({path, notWritten("a value lies beyond the game memory")});
        const auto at = memory.begin() + write.offset;
        changes = changes || !std::equal(write.bytes.begin(), write.bytes.end(), at);
        std::ranges::copy(write.bytes, at);
    }
    if (!changes)
        return {};
    const std::vector<std::uint8_t> newFile = encodeState(state);
    if (newFile.empty())
        return failedSave({path, notWritten("the state archive could not be written again in memory")});
    return replaceWithBackup(old, path, newFile, options);
}

} // namespace

SaveResult writeIntoLockedState(const FilePlace& place, ByteFile& file, const std::string& path,
                                const std::vector<ByteWrite>& memoryWrites, const SaveOptions& options)
{
    LockedState state = examine(file, path, options.slot);
    if (state.error)
        return failedSave(std::move(*state.error));
    if (state.zsnes) {
        return commitWrites(file, writesInFile(memoryWrites, kZsnesWramOffset), path,
                            withMemoryAt(options, kZsnesWramOffset));
    }
    const std::int64_t memoryOffset = state.decoded->memoryOffset;
    if (!state.decoded->format.savedWhole())
        return commitWrites(file, writesInFile(memoryWrites, memoryOffset), path, withMemoryAt(options, memoryOffset));
    return saveCompressed({place, file, state.whole}, path, std::move(*state.decoded), memoryWrites, options);
}

} // namespace quelmar
