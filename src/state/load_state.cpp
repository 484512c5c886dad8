// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_state.h"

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

LoadResult loadState(ByteFile& file, const std::string& path)
{
    if (file.size() < kLastLoadedPosition) {
        return {{}, FileError{path, "the file is " + std::to_string(file.size()) +
                                        " bytes long, too short for a save state (at least " +
                                        std::to_string(kLastLoadedPosition) + " bytes)"}};
    }
    std::array<std::uint8_t, kLoadedByteCount> bytes{};
    if (!file.readAt(kFirstLoaded - 1, bytes))
        return {{}, FileError{path, file.lastError()}};
    return {decodeLoadedBytes(bytes), std::nullopt};
}

LoadResult loadState(const std::string& path)
{
    OpenedFile opened = openByteFile(path, OpenMode::ReadOnly);
    if (!opened.file)
        return {{}, FileError{path, opened.error}};
    return loadState(*opened.file, path);
}

} // namespace quelmar
