// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_map.h"

#include <algorithm>
#include <limits>

namespace quelmar {

namespace {

// Both characters share one record layout and the three enemies another, so
// each is written down once and repeated at its stride.
struct RecordSlot {
    std::string_view control;
    std::string_view name;
    std::string_view label;
    std::string_view spoken; ///< follows "Character 1 " or "Enemy 1 "
    int offset;
    FieldKind kind;
    int size;
    FieldAccess access = FieldAccess::ReadWrite;
};

constexpr RecordSlot kCharacterRecord[] = {
    {"txtLevel", "level", "Level", "level", 0, FieldKind::Byte, 1},
    {"txtHPL", "hp_left", "HP (left)", "HP left", 2, FieldKind::Word, 2},
    {"txtHPR", "hp_right", "HP (right)", "HP right", 4, FieldKind::Word, 2},
    {"txtMPL", "mp_left", "MP (left)", "MP left", 6, FieldKind::Word, 2},
    {"txtMPR", "mp_right", "MP (right)", "MP right", 8, FieldKind::Word, 2},
    {"txtPow", "power", "Power", "power", 10, FieldKind::Word, 2},
    {"txtMag", "magic", "Magic", "magic", 12, FieldKind::Byte, 1},
    {"txtSpe", "speed", "Speed", "speed", 13, FieldKind::Byte, 1},
    {"chkExp", "max_exp", "Max Exp. Points", "max experience points", 19, FieldKind::Experience, 3,
     FieldAccess::WriteOnRequest},
    {"txtGuard", "guard", "Guard", "guard", 26, FieldKind::Word, 2},
};

constexpr RecordSlot kEnemyRecord[] = {
    {"txtHP", "hp", "HP", "HP", 0, FieldKind::Word, 2},
    {"chkKill", "kill", "Kill it for me", "kill it for me", 27, FieldKind::KillMarker, 2,
     FieldAccess::WriteOnRequest},
};

std::string numbered(std::string_view prefix, int number)
{
    return std::string(prefix) + std::to_string(number);
}

void addCharacter(std::vector<Field>& table, int character)
{
    const int base = kCharacterAddress + character * kCharacterStride;
    const std::string prefix = numbered("char", character + 1) + ".";
    const std::string page = numbered("Character ", character + 1) + " - ";
    const std::string spoken = numbered("Character ", character + 1) + " ";
    for (const RecordSlot& slot : kCharacterRecord) {
        table.push_back({std::string(slot.control), character, prefix + std::string(slot.name),
                         page + std::string(slot.label), base + slot.offset, slot.size, slot.kind,
                         slot.access, spoken + std::string(slot.spoken)});
    }
    // Each character has a spell combo-box array of its own; the slot is the index.
    const std::string spellControl = numbered("cboMagic", character + 1);
    for (int slot = 0; slot < kSpellSlotCount; ++slot) {
        table.push_back({spellControl, slot, prefix + numbered("spell", slot + 1),
                         page + numbered("Spell slot ", slot + 1), base + kSpellOffset + slot, 1,
                         FieldKind::SpellCode, FieldAccess::ReadWrite, spoken + numbered("spell slot ", slot + 1)});
    }
}

void addEnemy(std::vector<Field>& table, int enemy)
{
    const int base = kEnemyAddress + enemy * kEnemyStride;
    const std::string prefix = numbered("enemy", enemy + 1) + ".";
    const std::string spoken = numbered("Enemy ", enemy + 1) + " ";
    for (const RecordSlot& slot : kEnemyRecord) {
        const std::string label = slot.kind == FieldKind::Word
                                      ? numbered("Battle - Enemy #", enemy + 1) + " HP"
                                      : numbered("Battle - Enemy #", enemy + 1) + " " + std::string(slot.label);
        table.push_back({std::string(slot.control), enemy, prefix + std::string(slot.name), label,
                         base + slot.offset, slot.size, slot.kind, slot.access, spoken + std::string(slot.spoken)});
    }
}

std::vector<Field> buildTable()
{
    std::vector<Field> table;
    for (int character = 0; character < kCharacterCount; ++character)
        addCharacter(table, character);
    for (int enemy = 0; enemy < kEnemyCount; ++enemy)
        addEnemy(table, enemy);
    table.push_back({"txtGP", -1, "gold", "Battle - Gold Pieces", kGoldAddress, 4, FieldKind::Long,
                     FieldAccess::ReadWrite, "Gold"});
    table.push_back({"Command1", -1, "item_storage", "Battle - Max out Item Storage", kItemStorageAddress,
                     2 * kItemStorageEntries, FieldKind::ItemStorage, FieldAccess::WriteOnRequest,
                     "Max out Item Storage"});
    std::stable_sort(table.begin(), table.end(),
                     [](const Field& a, const Field& b) { return a.address < b.address; });
    return table;
}

std::vector<const Field*> buildLoadOrder()
{
    std::vector<const Field*> order;
    for (const Field& field : fieldTable()) {
        if (field.access == FieldAccess::ReadWrite)
            order.push_back(&field);
    }
    // The gold lies among Character 1's bytes but is filled after everything else.
    std::stable_partition(order.begin(), order.end(),
                          [](const Field* field) { return field->kind != FieldKind::Long; });
    return order;
}

} // namespace

int Field::position() const
{
    return address + kZsnesWramOffset + 1;
}

std::string Field::objectName() const
{
    return index < 0 ? control : control + "_" + std::to_string(index);
}

ValueRange valueRange(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Word:
        return {0, 65535};
    case FieldKind::Long:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldKind::Byte:
    case FieldKind::SpellCode:
    case FieldKind::Experience:
    case FieldKind::KillMarker:
    case FieldKind::ItemStorage:
        break;
    }
    return {0, 255};
}

const std::vector<Field>& fieldTable()
{
    static const std::vector<Field> table = buildTable();
    return table;
}

const std::vector<const Field*>& loadOrder()
{
    static const std::vector<const Field*> order = buildLoadOrder();
    return order;
}

const Field* findFieldByName(std::string_view name)
{
    for (const Field& field : fieldTable()) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

const Field* findFieldByControl(std::string_view control, int index)
{
    for (const Field& field : fieldTable()) {
        if (field.control == control && field.index == index)
            return &field;
    }
    return nullptr;
}

} // namespace quelmar
