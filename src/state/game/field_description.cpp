// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_description.h"

#include <algorithm>

namespace quelmar {

namespace {

std::string numberRange(ValueRange range)
{
    return "A number from " + std::to_string(range.low) + " to " + std::to_string(range.high) + ".";
}

std::int64_t largestOfDigits(int digits)
{
    std::int64_t largest = 0;
    for (int i = 0; i < digits && largest < 1'000'000'000'000; ++i)
        largest = largest * 10 + 9;
    return largest;
}

// A number typed into a box of `limit` characters: as many digits, or a
// minus sign and one digit fewer.
std::string typedNumberRange(ValueRange stored, int limit)
{
    const ValueRange typed{std::max(stored.low, -largestOfDigits(limit - 1)),
                           std::min(stored.high, largestOfDigits(limit))};
    std::string text = "Takes up to " + std::to_string(limit) + (stored.low < 0 ? " characters" : " digits") +
                       ": a number from " + std::to_string(typed.low) + " to " + std::to_string(typed.high) + ".";
    if (typed.low != stored.low || typed.high != stored.high)
        text += " The file can hold " + std::to_string(stored.low) + " to " + std::to_string(stored.high) + ".";
    return text;
}

} // namespace

std::string outOfRangeText(std::string_view shown, double value, ValueRange range)
{
    const std::string text = "\"" + std::string(shown) + "\"";
    if (value < static_cast<double>(range.low))
        return text + " is below " + std::to_string(range.low);
    return text + " is above " + std::to_string(range.high);
}

std::string allowedValuesText(const Field& field, int typingLimit)
{
    switch (field.kind) {
    case FieldKind::Byte:
    case FieldKind::Word:
    case FieldKind::Long:
        if (typingLimit > 0)
            return typedNumberRange(valueRange(field.kind), typingLimit);
        return numberRange(valueRange(field.kind));
    case FieldKind::SpellCode: {
        const ValueRange codes = valueRange(field.kind);
        return "A spell from the list, its name alone, or a spell code from " + std::to_string(codes.low) +
               " to " + std::to_string(codes.high) + ".";
    }
    case FieldKind::Experience:
        return "When ticked, saving sets this character's experience to 9,999,999.";
    case FieldKind::KillMarker:
        return "When ticked, saving marks this enemy as killed.";
    case FieldKind::ItemStorage:
        return "When on, saving fills the item storage with every item, 99 of each.";
    }
    return {};
}

} // namespace quelmar
