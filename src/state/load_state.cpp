// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_state.h"

#include <algorithm>
#include <array>

namespace quelmar {

namespace {

// The loaded fields lie between Character 1's level and Enemy 3's HP; one read takes them all.
constexpr int kFirstLoaded = kCharacterBase;

std::int64_t decodeField(const Field& field, std::span<const std::uint8_t> bytes)
{
    const auto at = [&](int i) {
        return static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(field.position - kFirstLoaded + i)]);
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

// One read of the span, or the reason it failed.
std::optional<FileError> readSpan(ByteFile& file, ByteSpan& span, const std::string& path)
{
    if (file.readAt(span.offset, span.bytes))
        return std::nullopt;
    return FileError{path, file.lastError()};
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

LoadResult loadState(ByteFile& file, const std::string& path, std::chrono::milliseconds lockWait)
{
    switch (file.lock(LockKind::Shared, lockWait)) {
    case LockOutcome::Locked:
    case LockOutcome::NotSupported: // nobody else can lock it either
        break;
    case LockOutcome::InUse:
        return {{}, {}, FileError{path, inUseReason("nothing was read"), FileProblem::InUse}};
    case LockOutcome::Failed:
        return {{}, {}, FileError{path, file.lastError()}};
    }
    const std::int64_t size = file.size();
    if (size < kLastLoadedPosition)
        return {{}, {}, FileError{path, tooShortForAStateReason(size)}};
    if (size > kMaxStateSize)
        return {{}, {}, FileError{path, tooLargeForAStateReason(size)}};

    // The values, and as much of the experience fields and kill markers
    // (which end at kLastSavedPosition) as the file holds, in one read.
    LoadResult result;
    result.bytesRead.reserve(2); // the references below stay valid
    ByteSpan& fields = result.bytesRead.emplace_back();
    fields.offset = kFirstLoaded - 1;
    fields.bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, kLastSavedPosition) - fields.offset));
    if (std::optional<FileError> error = readSpan(file, fields, path))
        return {{}, {}, std::move(error)};
    if (size >= kLastItemStoragePosition) {
        ByteSpan& items = result.bytesRead.emplace_back();
        items.offset = kItemStoragePosition - 1;
        items.bytes.resize(static_cast<std::size_t>(kLastItemStoragePosition - items.offset));
        if (std::optional<FileError> error = readSpan(file, items, path))
            return {{}, {}, std::move(error)};
    }
    result.values = decodeLoadedBytes(std::span(fields.bytes).first<kLoadedByteCount>());
    return result;
}

LoadResult loadState(const std::string& path, std::chrono::milliseconds lockWait)
{
    OpenedFile opened = openByteFile(path, OpenMode::ReadOnly);
    if (!opened.file)
        return {{}, {}, FileError{path, opened.error}};
    return loadState(*opened.file, path, lockWait);
}

} // namespace quelmar
