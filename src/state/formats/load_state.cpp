// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_state.h"

#include "bsz_archive.h"
#include "state_decoder.h"
#include "zsnes_state.h"

#include <algorithm>
#include <array>

namespace quelmar {

namespace {

std::int64_t decodeField(const Field& field, std::span<const std::uint8_t> bytes)
{
    const auto at = [&](int i) {
        return static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(field.address - kCharacterAddress + i)]);
    };
    switch (field.kind) {
    case FieldKind::Byte:
    case FieldKind::SpellCode:
        return at(0);
    case FieldKind::Word:
        return at(0) | at(1) << 8;
    case FieldKind::Long:
        return static_cast<std::int32_t>(at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24);
    case FieldKind::Experience:
    case FieldKind::KillMarker:
    case FieldKind::ItemStorage:
        break;
    }
    return 0;
}

LoadResult failed(FileError error)
{
    LoadResult result;
    result.error = std::move(error);
    return result;
}

std::optional<FileError> lockShared(ByteFile& file, const std::string& path, std::chrono::milliseconds lockWait)
{
    switch (file.lock(LockKind::Shared, lockWait)) {
    case LockOutcome::Locked:
    case LockOutcome::NotSupported: // nobody else can lock it either
        return std::nullopt;
    case LockOutcome::InUse:
        return FileError{path, inUseReason("nothing was read"), FileProblem::InUse};
    case LockOutcome::Failed:
        break;
    }
    return FileError{path, file.lastError()};
}

// Reads `count` bytes from the start, or says why not.
std::optional<FileError> readFirst(ByteFile& file, const std::string& path, std::vector<std::uint8_t>& bytes,
                                   std::int64_t count)
{
    bytes.resize(static_cast<std::size_t>(count));
    if (file.readAt(0, bytes))
        return std::nullopt;
    return FileError{path, file.lastError()};
}

// A ZSNES state keeps its game memory at a fixed place, so only the bytes of
// the fields are read: the values, and as much of the experience fields and
// kill markers (which end at kSavedEnd) as the file holds, in one read, and
// the item storage in another.
LoadResult loadZsnes(ByteFile& file, const std::string& path, std::int64_t size)
{
    if (!formats::isLongEnoughForZsnes(size))
        return failed({path, tooShortForAStateReason(size)});
    LoadResult result;
    result.format = {"zsnes", Compression::None};
    result.bytesRead.reserve(2); // the references below stay valid
    ByteSpan& fields = result.bytesRead.emplace_back();
    fields.offset = kCharacterAddress;
    fields.bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, kLastSavedPosition) - kCharacterBase + 1));
    if (!file.readAt(kZsnesWramOffset + fields.offset, fields.bytes))
        return failed({path, file.lastError()});
    if (size >= kLastItemStoragePosition) {
        ByteSpan& items = result.bytesRead.emplace_back();
        items.offset = kItemStorageAddress;
        items.bytes.resize(static_cast<std::size_t>(kItemStorageEnd - kItemStorageAddress));
        if (!file.readAt(kZsnesWramOffset + items.offset, items.bytes))
            return failed({path, file.lastError()});
    }
    result.values = decodeLoadedBytes(std::span(fields.bytes).first<kLoadedByteCount>());
    return result;
}

// The same spans from a game memory held whole.
LoadResult loadFromMemory(const DecodedState& state)
{
    const std::span<const std::uint8_t> memory = state.memory();
    const auto span = [&](int begin, int end) {
        return ByteSpan{begin, {memory.begin() + begin, memory.begin() + end}};
    };
    LoadResult result;
    result.format = state.format;
    result.slot = state.slot;
    result.bytesRead = {span(kCharacterAddress, kSavedEnd), span(kItemStorageAddress, kItemStorageEnd)};
    result.values = decodeLoadedBytes(memory.subspan(kCharacterAddress).first<kLoadedByteCount>());
    return result;
}

// Reads the file whole and decodes it: for every format but ZSNES, whose
// game memory lies in a container or under compression, and for a file the
// decoder does not recognise, so that the refusal can say what it looks like.
DecodeResult readAndDecode(ByteFile& file, const std::string& path, std::int64_t size,
                           std::optional<FileError>& error, std::string_view slot)
{
    if (size > static_cast<std::int64_t>(kMaxDecodedSize)) {
        error = FileError{path, "the file is " + std::to_string(size) + " bytes long, more than any save state (" +
                                    std::to_string(kMaxDecodedSize / (1024 * 1024)) + " MiB)"};
        return {};
    }
    std::vector<std::uint8_t> whole;
    error = readFirst(file, path, whole, size);
    if (error)
        return {};
    DecodeResult decoded = decodeState(std::move(whole), slot);
    if (!decoded.ok())
        error = FileError{path, decoded.refusal};
    return decoded;
}

// A file opened to be read, under a shared lock, with its length and first
// bytes, which tell its format: what every whole-file read below begins with.
struct OpenedHead {
    OpenedFile opened;
    std::int64_t size = 0;
    std::vector<std::uint8_t> head;
    std::optional<FileError> error;
};

OpenedHead openWithHead(const std::string& path, std::chrono::milliseconds lockWait)
{
    OpenedHead result;
    result.opened = openByteFile(path, OpenMode::ReadOnly);
    if (!result.opened.file) {
        result.error = FileError{path, result.opened.error};
        return result;
    }
    ByteFile& file = *result.opened.file;
    if ((result.error = lockShared(file, path, lockWait)))
        return result;
    result.size = file.size();
    result.error = readFirst(file, path, result.head, std::min<std::int64_t>(result.size, kSignatureLength));
    return result;
}

} // namespace

std::optional<std::int64_t> StateValues::valueOf(std::string_view name) const
{
    for (const FieldValue& value : fields) {
        if (value.field->name == name)
            return value.value;
    }
    return std::nullopt;
}

StateValues decodeLoadedBytes(std::span<const std::uint8_t, kLoadedByteCount> bytes)
{
    StateValues values;
    values.fields.reserve(loadOrder().size());
    for (const Field* field : loadOrder())
        values.fields.push_back({field, decodeField(*field, bytes)});
    return values;
}

std::optional<StateValues> valuesOfGameMemory(std::span<const std::uint8_t> memory)
{
    if (memory.size() < static_cast<std::size_t>(kLoadedEnd))
        return std::nullopt;
    return decodeLoadedBytes(memory.subspan(kCharacterAddress).first<kLoadedByteCount>());
}

std::string tooShortForAStateReason(std::int64_t size)
{
    return "the file is " + std::to_string(size) + " bytes long, too short for a save state (at least " +
           std::to_string(kLastLoadedPosition) + " bytes)";
}

std::string tooLargeForAStateReason(std::int64_t size)
{
    return "the file is " + std::to_string(size) + " bytes long, larger than any save state (at most " +
           std::to_string(kMaxStateSize) + " bytes)";
}

std::string inUseReason(std::string_view whatWasNotDone)
{
    return "another program is using the file (it holds a lock on it), so " + std::string(whatWasNotDone) +
           "; try again when it has finished";
}

LoadResult loadState(ByteFile& file, const std::string& path, std::chrono::milliseconds lockWait,
                     std::string_view slot)
{
    if (std::optional<FileError> error = lockShared(file, path, lockWait))
        return failed(std::move(*error));
    const std::int64_t size = file.size();
    if (size > kMaxStateSize)
        return failed({path, tooLargeForAStateReason(size)});
    std::vector<std::uint8_t> head;
    if (std::optional<FileError> error =
            readFirst(file, path, head, std::min<std::int64_t>(size, kSignatureLength)))
        return failed(std::move(*error));
    // A slot named for a ZSNES state is refused by the decoder.
    if (isZsnesState(head) && slot.empty())
        return loadZsnes(file, path, size);

    std::optional<FileError> error;
    const DecodeResult decoded = readAndDecode(file, path, size, error, slot);
    if (error)
        return failed(std::move(*error));
    return loadFromMemory(*decoded.state);
}

std::optional<std::string> stateRefusal(ByteFile& file, std::string_view slot)
{
    const std::int64_t size = file.size();
    if (size > kMaxStateSize)
        return tooLargeForAStateReason(size);
    std::vector<std::uint8_t> head;
    if (std::optional<FileError> error = readFirst(file, {}, head, std::min<std::int64_t>(size, kSignatureLength)))
        return error->reason;
    if (isZsnesState(head) && slot.empty()) {
        if (!formats::isLongEnoughForZsnes(size))
            return tooShortForAStateReason(size);
        return std::nullopt;
    }
    std::optional<FileError> error;
    readAndDecode(file, {}, size, error, slot);
    if (error)
        return error->reason;
    return std::nullopt;
}

LoadResult loadState(const std::string& path, std::chrono::milliseconds lockWait, std::string_view slot)
{
    OpenedFile opened = openByteFile(path, OpenMode::ReadOnly);
    if (!opened.file)
        return failed({path, opened.error});
    return loadState(*opened.file, path, lockWait, slot);
}

GameMemoryResult readGameMemory(const std::string& path, std::chrono::milliseconds lockWait, std::string_view slot)
{
    const auto failedRead = [](FileError error) { return GameMemoryResult{{}, {}, std::move(error)}; };
    OpenedHead opened = openWithHead(path, lockWait);
    if (opened.error)
        return failedRead(std::move(*opened.error));
    ByteFile& file = *opened.opened.file;
    const std::int64_t size = opened.size;
    const std::vector<std::uint8_t>& head = opened.head;

    DecodeResult decoded;
    if (isZsnesState(head) && slot.empty()) {
        // A ZSNES file may be far longer than its game memory reaches.
        std::vector<std::uint8_t> bytes;
        if (std::optional<FileError> error =
                readFirst(file, path, bytes, std::min<std::int64_t>(size, kZsnesWramOffset + kGameMemorySize)))
            return failedRead(std::move(*error));
        decoded = decodeState(bytes);
        if (!decoded.ok())
            return failedRead({path, decoded.refusal});
    } else {
        std::optional<FileError> error;
        decoded = readAndDecode(file, path, size, error, slot);
        if (error)
            return failedRead(std::move(*error));
    }
    const std::span<const std::uint8_t> memory = decoded.state->memory();
    return {decoded.state->format, {memory.begin(), memory.end()}, std::nullopt};
}

SlotsResult listStateSlots(const std::string& path, std::chrono::milliseconds lockWait)
{
    const auto failedList = [](FileError error) { return SlotsResult{{}, std::move(error)}; };
    OpenedHead opened = openWithHead(path, lockWait);
    if (opened.error)
        return failedList(std::move(*opened.error));
    ByteFile& file = *opened.opened.file;
    const std::int64_t size = opened.size;
    if (!formats::isZipArchive(opened.head))
        return {}; // only an archive holds several states
    if (size > static_cast<std::int64_t>(kMaxDecodedSize)) {
        return failedList({path, "the file is " + std::to_string(size) + " bytes long, more than any save state (" +
                                     std::to_string(kMaxDecodedSize / (1024 * 1024)) + " MiB)"});
    }
    std::vector<std::uint8_t> whole;
    if (std::optional<FileError> error = readFirst(file, path, whole, size))
        return failedList(std::move(*error));
    SlotListing listing = listSlots(whole);
    if (!listing.ok())
        return failedList({path, std::move(listing.refusal)});
    return {std::move(listing.entries), std::nullopt};
}

} // namespace quelmar
