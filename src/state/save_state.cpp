// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_state.h"

#include "number_text.h"
#include "spell_list.h"

#include <algorithm>
#include <cmath>

namespace quelmar {

namespace {

constexpr std::uint8_t kMaxExperience[] = {0x7F, 0x96, 0x98}; // 9,999,999, low byte first
constexpr std::uint8_t kKillMarker[] = {0x40, 0x00};          // 64
constexpr std::uint8_t kItemQuantity = 99;

// Reads that lie closer together than this are merged into one read when a
// save takes a copy of the bytes it is about to overwrite.
constexpr std::int64_t kBackupReadGap = 4096;

std::vector<std::uint8_t> littleEndian(std::uint32_t value, int size)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A whole number within the field's range, or why not. `shown` is the
// user's text, which the message repeats so that they recognise what they typed.
ConvertedField inRange(double rounded, const Field& field, const std::string& shown)
{
    const ValueRange range = valueRange(field.kind);
    if (rounded < static_cast<double>(range.low))
        return {{}, shown + " is below " + std::to_string(range.low)};
    if (rounded > static_cast<double>(range.high))
        return {{}, shown + " is above " + std::to_string(range.high)};
    const auto whole = static_cast<std::int64_t>(rounded);
    return {littleEndian(static_cast<std::uint32_t>(whole), field.size), {}};
}

// The first `count` characters of UTF-8 text, so that a typed "é1" counts as
// two characters, the way the user sees it.
std::string_view firstCharacters(std::string_view text, int count)
{
    std::size_t end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

ConvertedField convertByte(const Field& field, const std::string& text)
{
    const std::optional<double> value = wholeNumberValue(text);
    if (!value)
        return {{}, trimmed(text).empty() ? "is empty; a number from 0 to 255 is needed"
                                          : quoted(text) + " is not a number from 0 to 255"};
    return inRange(roundHalfEven(*value), field, trimmed(text));
}

ConvertedField convertSpell(const FieldEdit& edit)
{
    if (edit.keptSpellCode && edit.text == kUnknownSpellText)
        return {{*edit.keptSpellCode}, {}};
    // Every entry begins with its code and every code is below 100, so the
    // first two characters of a chosen entry give back its code.
    const double value = roundHalfEven(leadingNumberValue(firstCharacters(edit.text, 2)));
    return inRange(value, *edit.field, trimmed(edit.text));
}

// Highest offset + 1 that the writes reach: the shortest file that takes them.
std::int64_t requiredFileSize(const std::vector<ByteWrite>& writes)
{
    std::int64_t size = 0;
    for (const ByteWrite& write : writes)
        size = std::max(size, write.offset + static_cast<std::int64_t>(write.bytes.size()));
    return size;
}

const Field& onlyField(const std::string& control, int index)
{
    return *findFieldByControl(control, index);
}

std::vector<std::uint8_t> filledItemStorage()
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * kItemStorageEntries);
    for (int code = 1; code <= kItemStorageEntries; ++code) {
        bytes.push_back(static_cast<std::uint8_t>(code));
        bytes.push_back(kItemQuantity);
    }
    return bytes;
}

// Ranges of the file to copy before writing: nearby writes share one read.
struct BackupRange {
    std::int64_t offset = 0;
    std::int64_t end = 0;
    std::vector<std::uint8_t> bytes;
};

std::vector<BackupRange> backupRanges(std::vector<ByteWrite> writes)
{
    std::sort(writes.begin(), writes.end(), [](const ByteWrite& a, const ByteWrite& b) { return a.offset < b.offset; });
    std::vector<BackupRange> ranges;
    for (const ByteWrite& write : writes) {
        const std::int64_t end = write.offset + static_cast<std::int64_t>(write.bytes.size());
        if (!ranges.empty() && write.offset - ranges.back().end <= kBackupReadGap)
            ranges.back().end = std::max(ranges.back().end, end);
        else
            ranges.push_back({write.offset, end, {}});
    }
    return ranges;
}

std::span<const std::uint8_t> oldBytesOf(const std::vector<BackupRange>& ranges, const ByteWrite& write)
{
    for (const BackupRange& range : ranges) {
        if (write.offset >= range.offset && write.offset < range.end)
            return std::span(range.bytes).subspan(static_cast<std::size_t>(write.offset - range.offset),
                                                  write.bytes.size());
    }
    return {};
}

} // namespace

ConvertedField convertFieldText(const FieldEdit& edit)
{
    const Field& field = *edit.field;
    switch (field.kind) {
    case FieldKind::Byte:
        return convertByte(field, edit.text);
    case FieldKind::Word:
    case FieldKind::Long:
        return inRange(roundHalfEven(leadingNumberValue(edit.text)), field, trimmed(edit.text));
    case FieldKind::SpellCode:
        return convertSpell(edit);
    case FieldKind::Experience:
    case FieldKind::KillMarker:
    case FieldKind::ItemStorage:
        break;
    }
    return {{}, "cannot be typed in; it is only written on request"};
}

FieldEdit unchangedEdit(const FieldValue& loaded)
{
    FieldEdit edit{loaded.field, std::to_string(loaded.value), std::nullopt};
    if (loaded.field->kind == FieldKind::SpellCode) {
        const auto code = static_cast<std::uint8_t>(loaded.value);
        if (const std::optional<int> index = spellIndexForCode(code)) {
            edit.text = std::string(spellList()[static_cast<std::size_t>(*index)].text);
        } else {
            edit.text = std::string(kUnknownSpellText);
            edit.keptSpellCode = code;
        }
    }
    return edit;
}

std::int64_t SavePlan::requiredSize() const
{
    return requiredFileSize(writes);
}

SavePlan planSave(const SaveRequest& request)
{
    SavePlan plan;
    for (const FieldEdit& edit : request.edits) {
        ConvertedField converted = convertFieldText(edit);
        if (converted.ok())
            plan.writes.push_back({edit.field->offset(), std::move(converted.bytes)});
        else
            plan.refusals.push_back(edit.field->label + ": " + converted.refusal);
    }
    for (int character = 0; character < kCharacterCount; ++character) {
        if (request.maxExperience[static_cast<std::size_t>(character)])
            plan.writes.push_back({onlyField("chkExp", character).offset(),
                                   {std::begin(kMaxExperience), std::end(kMaxExperience)}});
    }
    for (int enemy = 0; enemy < kEnemyCount; ++enemy) {
        if (request.killEnemy[static_cast<std::size_t>(enemy)])
            plan.writes.push_back({onlyField("chkKill", enemy).offset(), {std::begin(kKillMarker), std::end(kKillMarker)}});
    }
    if (request.fillItemStorage)
        plan.writes.push_back({onlyField("Command1", -1).offset(), filledItemStorage()});
    if (!plan.ok())
        plan.writes.clear();
    return plan;
}

std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path)
{
    const std::int64_t required = requiredFileSize(writes);
    if (file.size() < required) {
        return FileError{path, "the file is " + std::to_string(file.size()) +
                                   " bytes long, too short for a save state (the save writes up to position " +
                                   std::to_string(required) + ")"};
    }

    std::vector<BackupRange> backup = backupRanges(writes);
    for (BackupRange& range : backup) {
        range.bytes.resize(static_cast<std::size_t>(range.end - range.offset));
        if (!file.readAt(range.offset, range.bytes))
            return FileError{path, file.lastError()};
    }

    for (std::size_t done = 0; done < writes.size(); ++done) {
        if (file.writeAt(writes[done].offset, writes[done].bytes))
            continue;
        const std::string reason = file.lastError();
        // The failed write may have landed in part, so it is undone too.
        bool restored = true;
        for (std::size_t undo = done + 1; undo-- > 0;)
            restored = file.writeAt(writes[undo].offset, oldBytesOf(backup, writes[undo])) && restored;
        if (!restored)
            return FileError{path, reason + "; putting the old bytes back failed too (" + file.lastError() +
                                       "), so the file may hold part of this save"};
        return FileError{path, reason + "; the file was left as it was"};
    }
    return std::nullopt;
}

SaveResult saveState(const std::string& path, const SaveRequest& request)
{
    const SavePlan plan = planSave(request);
    if (!plan.ok())
        return {plan.refusals, std::nullopt};
    OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
    if (!opened.file)
        return {{}, FileError{path, opened.error}};
    return {{}, applyWrites(*opened.file, plan.writes, path)};
}

} // namespace quelmar
