// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_description.h"

#include "spell_list.h"

#include <algorithm>

namespace quelmar {

namespace {

std::string numberRange(ValueRange range)
{
    return "A number from " + std::to_string(range.low) + " to " + std::to_string(range.high) + ".";
}

} // namespace

ValueRange typedSpellCodeRange()
{
    std::int64_t largestTyped = 9;
    for (int digit = 1; digit < kSpellCodeTextLength; ++digit)
        largestTyped = largestTyped * 10 + 9;
    const ValueRange stored = valueRange(FieldKind::SpellCode);
    return {stored.low, std::min(stored.high, largestTyped)};
}

std::string allowedValuesText(const Field& field)
{
    switch (field.kind) {
    case FieldKind::Byte:
    case FieldKind::Word:
    case FieldKind::Long:
        return numberRange(valueRange(field.kind));
    case FieldKind::SpellCode: {
        const ValueRange typed = typedSpellCodeRange();
        return "A spell from the list, or a spell code from " + std::to_string(typed.low) + " to " +
               std::to_string(typed.high) + ".";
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
