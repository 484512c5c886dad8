// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Turning what the user typed into the bytes a save writes: every text
// converted and checked before any file is touched.
#include "save_state.h"

#include "state/game/field_description.h"
#include "state/game/number_text.h"
#include "state/game/spell_list.h"

#include <algorithm>
#include <cmath>

namespace quelmar {

namespace {

constexpr std::uint8_t kMaxExperience[] = {0x7F, 0x96, 0x98}; // 9,999,999, low byte first
constexpr std::uint8_t kKillMarker[] = {0x40, 0x00};          // 64
constexpr std::uint8_t kItemQuantity = 99;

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
    if (!(rounded >= static_cast<double>(range.low) && rounded <= static_cast<double>(range.high)))
        return {{}, outOfRangeText(shown, rounded, range)};
    const auto whole = static_cast<std::int64_t>(rounded);
    return {littleEndian(static_cast<std::uint32_t>(whole), field.size), {}};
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
    const SpellTextCode read = spellCodeForText(edit.text);
    if (!read.code)
        return {{}, read.refusal};
    return {{*read.code}, {}};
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

std::optional<std::int64_t> storedNumber(const FieldEdit& edit)
{
    const FieldKind kind = edit.field->kind;
    if (kind != FieldKind::Byte && kind != FieldKind::Word && kind != FieldKind::Long)
        return std::nullopt;
    const ConvertedField converted = convertFieldText(edit);
    if (!converted.ok())
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = converted.bytes.size(); i-- > 0;)
        value = value << 8 | converted.bytes[i];
    // The gold is the one signed field.
    return kind == FieldKind::Long ? std::int64_t{static_cast<std::int32_t>(value)} : std::int64_t{value};
}

bool isPlainNumberText(const FieldEdit& edit)
{
    const std::optional<std::int64_t> plain = plainWholeNumber(edit.text);
    const ValueRange range = valueRange(edit.field->kind);
    return plain && *plain >= range.low && *plain <= range.high;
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
            plan.writes.push_back({edit.field->address, std::move(converted.bytes)});
        else
            plan.refusals.push_back(edit.field->label + ": " + converted.refusal);
    }
    for (int character = 0; character < kCharacterCount; ++character) {
        if (request.maxExperience[static_cast<std::size_t>(character)])
            plan.writes.push_back({onlyField("chkExp", character).address,
                                   {std::begin(kMaxExperience), std::end(kMaxExperience)}});
    }
    for (int enemy = 0; enemy < kEnemyCount; ++enemy) {
        if (request.killEnemy[static_cast<std::size_t>(enemy)])
            plan.writes.push_back({onlyField("chkKill", enemy).address, {std::begin(kKillMarker), std::end(kKillMarker)}});
    }
    if (request.fillItemStorage)
        plan.writes.push_back({onlyField("Command1", -1).address, filledItemStorage()});
    if (!plan.ok())
        plan.writes.clear();
    return plan;
}

bool planChangesBytes(const SavePlan& plan, std::span<const ByteSpan> bytesRead)
{
    const auto holds = [&](const ByteWrite& write) {
        return std::ranges::any_of(bytesRead, [&](const ByteSpan& span) {
            return write.offset >= span.offset && write.end() <= span.end() &&
                   std::equal(write.bytes.begin(), write.bytes.end(), span.bytes.begin() + (write.offset - span.offset));
        });
    };
    return !std::ranges::all_of(plan.writes, holds);
}

} // namespace quelmar
