// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_description.h"

namespace quelmar {

namespace {

std::string numberRange(ValueRange range)
{
    return "A number from " + std::to_string(range.low) + " to " + std::to_string(range.high) + ".";
}

} // namespace

std::string outOfRangeText(std::string_view shown, double value, ValueRange range)
{
    const std::string text = "\"" + std::string(shown) + "\"";
    if (value < static_cast<double>(range.low))
        return text + " is below " + std::to_string(range.low);
    return text + " is above " + std::to_string(range.high);
}

std::string allowedValuesText(const Field& field)
{
    switch (field.kind) {
    case FieldKind::Byte:
    case FieldKind::Word:
    case FieldKind::Long:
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
