// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The field table against the game's layout, written out here independently:
// a wrong position would silently corrupt users' save states.
#include "state/game/field_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quelmar {
namespace {

using test::field;

// A ZSNES state: a 28-byte header, 36 bytes of processor registers, 8 of
// timers and 3,019 of video registers, then the work RAM (WRAM) at $7E0000
// that the fields are addressed in.
constexpr int kWramInZsnesFile = 3091;

struct ExpectedField {
    std::string name;
    std::string control;
    int index;
    int position;
    int offset; ///< 0-based, as the game's memory maps give it
    int size;
    FieldKind kind;
    FieldAccess access;
    std::string label;
};

constexpr auto RW = FieldAccess::ReadWrite;
constexpr auto OnRequest = FieldAccess::WriteOnRequest;

std::vector<ExpectedField> expectedFields()
{
    std::vector<ExpectedField> rows = {
        {"char1.level", "txtLevel", 0, 10710, 0x29D5, 1, FieldKind::Byte, RW, "Character 1 - Level"},
        {"char1.hp_left", "txtHPL", 0, 10712, 0x29D7, 2, FieldKind::Word, RW, "Character 1 - HP (left)"},
        {"char1.hp_right", "txtHPR", 0, 10714, 0x29D9, 2, FieldKind::Word, RW, "Character 1 - HP (right)"},
        {"char1.mp_left", "txtMPL", 0, 10716, 0x29DB, 2, FieldKind::Word, RW, "Character 1 - MP (left)"},
        {"char1.mp_right", "txtMPR", 0, 10718, 0x29DD, 2, FieldKind::Word, RW, "Character 1 - MP (right)"},
        {"char1.power", "txtPow", 0, 10720, 0x29DF, 2, FieldKind::Word, RW, "Character 1 - Power"},
        {"char1.magic", "txtMag", 0, 10722, 0x29E1, 1, FieldKind::Byte, RW, "Character 1 - Magic"},
        {"char1.speed", "txtSpe", 0, 10723, 0x29E2, 1, FieldKind::Byte, RW, "Character 1 - Speed"},
        {"char1.max_exp", "chkExp", 0, 10729, 0x29E8, 3, FieldKind::Experience, OnRequest,
         "Character 1 - Max Exp. Points"},
        {"gold", "txtGP", -1, 10732, 0x29EB, 4, FieldKind::Long, RW, "Battle - Gold Pieces"},
        {"char1.guard", "txtGuard", 0, 10736, 0x29EF, 2, FieldKind::Word, RW, "Character 1 - Guard"},
        {"char2.level", "txtLevel", 1, 10806, 0x2A35, 1, FieldKind::Byte, RW, "Character 2 - Level"},
        {"char2.hp_left", "txtHPL", 1, 10808, 0x2A37, 2, FieldKind::Word, RW, "Character 2 - HP (left)"},
        {"char2.hp_right", "txtHPR", 1, 10810, 0x2A39, 2, FieldKind::Word, RW, "Character 2 - HP (right)"},
        {"char2.mp_left", "txtMPL", 1, 10812, 0x2A3B, 2, FieldKind::Word, RW, "Character 2 - MP (left)"},
        {"char2.mp_right", "txtMPR", 1, 10814, 0x2A3D, 2, FieldKind::Word, RW, "Character 2 - MP (right)"},
        {"char2.power", "txtPow", 1, 10816, 0x2A3F, 2, FieldKind::Word, RW, "Character 2 - Power"},
        {"char2.magic", "txtMag", 1, 10818, 0x2A41, 1, FieldKind::Byte, RW, "Character 2 - Magic"},
        {"char2.speed", "txtSpe", 1, 10819, 0x2A42, 1, FieldKind::Byte, RW, "Character 2 - Speed"},
        {"char2.max_exp", "chkExp", 1, 10825, 0x2A48, 3, FieldKind::Experience, OnRequest,
         "Character 2 - Max Exp. Points"},
        {"char2.guard", "txtGuard", 1, 10832, 0x2A4F, 2, FieldKind::Word, RW, "Character 2 - Guard"},
        {"enemy1.hp", "txtHP", 0, 10904, 0x2A97, 2, FieldKind::Word, RW, "Battle - Enemy #1 HP"},
        {"enemy1.kill", "chkKill", 0, 10931, 0x2AB2, 2, FieldKind::KillMarker, OnRequest,
         "Battle - Enemy #1 Kill it for me"},
        {"enemy2.hp", "txtHP", 1, 11032, 0x2B17, 2, FieldKind::Word, RW, "Battle - Enemy #2 HP"},
        {"enemy2.kill", "chkKill", 1, 11059, 0x2B32, 2, FieldKind::KillMarker, OnRequest,
         "Battle - Enemy #2 Kill it for me"},
        {"enemy3.hp", "txtHP", 2, 11160, 0x2B97, 2, FieldKind::Word, RW, "Battle - Enemy #3 HP"},
        {"enemy3.kill", "chkKill", 2, 11187, 0x2BB2, 2, FieldKind::KillMarker, OnRequest,
         "Battle - Enemy #3 Kill it for me"},
        {"item_storage", "Command1", -1, 22548, 0x5813, 510, FieldKind::ItemStorage, OnRequest,
         "Battle - Max out Item Storage"},
    };
    // Slot k of Character 1 is at 10740 + k (0x29F3 + k), of Character 2 at 10836 + k (0x2A53 + k).
    const int firstSlot[] = {10740, 10836};
    const int firstSlotOffset[] = {0x29F3, 0x2A53};
    for (int character = 0; character < 2; ++character) {
        for (int slot = 0; slot < 16; ++slot) {
            const std::string number = std::to_string(character + 1);
            rows.push_back({"char" + number + ".spell" + std::to_string(slot + 1), "cboMagic" + number, slot,
                            firstSlot[character] + slot, firstSlotOffset[character] + slot, 1,
                            FieldKind::SpellCode, RW,
                            "Character " + number + " - Spell slot " + std::to_string(slot + 1)});
        }
    }
    return rows;
}

TEST(FieldTable, EveryFieldSitsWhereTheGameKeepsIt)
{
    const std::vector<ExpectedField> rows = expectedFields();
    ASSERT_EQ(fieldTable().size(), rows.size()) << "the table has fields the layout does not know, or misses some";
    for (const ExpectedField& row : rows) {
        SCOPED_TRACE(row.name);
        const Field* byName = findFieldByName(row.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(findFieldByControl(row.control, row.index), byName);
        EXPECT_EQ(byName->control, row.control);
        EXPECT_EQ(byName->index, row.index);
        EXPECT_EQ(byName->address, row.offset - kWramInZsnesFile);
        EXPECT_EQ(byName->end(), byName->address + row.size);
        EXPECT_EQ(byName->position(), row.position);
        EXPECT_EQ(byName->offset(), row.offset);
        EXPECT_EQ(byName->size, row.size);
        EXPECT_EQ(byName->lastPosition(), row.position + row.size - 1);
        EXPECT_EQ(byName->kind, row.kind);
        EXPECT_EQ(byName->access, row.access);
        EXPECT_EQ(byName->label, row.label);
    }
}

TEST(FieldTable, ZsnesPositionsFollowFromTheWramAddress)
{
    EXPECT_EQ(kZsnesWramOffset, kWramInZsnesFile);
    // Character 1's level: position 10710, offset 0x29D5, WRAM $1DC2.
    EXPECT_EQ(field("char1.level").address, 0x1DC2);
    EXPECT_EQ(field("char1.level").offset(), 0x29D5);
    EXPECT_EQ(field("item_storage").address, 0x4C00);
    for (const Field& each : fieldTable()) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.offset(), each.address + kWramInZsnesFile);
        EXPECT_LE(each.end(), 0x20000) << "beyond the 128 KiB of WRAM";
    }
}

TEST(FieldTable, IsSortedAndNoTwoFieldsShareAByte)
{
    const std::vector<Field>& table = fieldTable();
    for (std::size_t i = 1; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_GT(table[i].position(), table[i - 1].lastPosition()) << "overlaps " << table[i - 1].name;
    }
}

TEST(FieldTable, NamesAndControlElementsAreUnique)
{
    std::set<std::string> names;
    std::set<std::string> objectNames;
    for (const Field& each : fieldTable()) {
        EXPECT_TRUE(names.insert(each.name).second) << each.name;
        EXPECT_TRUE(objectNames.insert(each.objectName()).second) << each.objectName();
    }
}

TEST(FieldTable, HighestPositionsMatchTheSizeLimits)
{
    int lastLoaded = 0;
    int lastWithoutItems = 0;
    int lastOverall = 0;
    for (const Field& each : fieldTable()) {
        if (each.access == FieldAccess::ReadWrite)
            lastLoaded = std::max(lastLoaded, each.lastPosition());
        if (each.kind != FieldKind::ItemStorage)
            lastWithoutItems = std::max(lastWithoutItems, each.lastPosition());
        lastOverall = std::max(lastOverall, each.lastPosition());
    }
    EXPECT_EQ(lastLoaded, 11161);
    EXPECT_EQ(kLastLoadedPosition, 11161);
    EXPECT_EQ(lastWithoutItems, 11188);
    EXPECT_EQ(kLastSavedPosition, 11188);
    EXPECT_EQ(lastOverall, 23057);
    EXPECT_EQ(kLastItemStoragePosition, 23057);
}

TEST(FieldTable, CharacterTwoMirrorsCharacterOneNinetySixBytesOn)
{
    int mirrored = 0;
    for (const Field& first : fieldTable()) {
        if (first.name.rfind("char1.", 0) != 0)
            continue;
        SCOPED_TRACE(first.name);
        const std::string control = first.control == "cboMagic1" ? "cboMagic2" : first.control;
        const int index = first.control == "cboMagic1" ? first.index : 1;
        const Field* second = findFieldByControl(control, index);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->name, "char2." + first.name.substr(6));
        EXPECT_EQ(second->position(), first.position() + 96);
        EXPECT_EQ(second->size, first.size);
        EXPECT_EQ(second->kind, first.kind);
        ++mirrored;
    }
    EXPECT_EQ(mirrored, 26);
}

TEST(FieldTable, EnemiesLie128ApartWithTheKillMarker27AfterTheHp)
{
    for (int enemy = 0; enemy < 3; ++enemy) {
        SCOPED_TRACE(enemy);
        const Field* hp = findFieldByControl("txtHP", enemy);
        const Field* kill = findFieldByControl("chkKill", enemy);
        ASSERT_NE(hp, nullptr);
        ASSERT_NE(kill, nullptr);
        EXPECT_EQ(hp->position(), 10904 + 128 * enemy);
        EXPECT_EQ(kill->position(), hp->position() + 27);
    }
}

TEST(FieldTable, UnknownNamesAndControlsFindNothing)
{
    EXPECT_EQ(findFieldByName(""), nullptr);
    EXPECT_EQ(findFieldByName("char3.level"), nullptr);
    EXPECT_EQ(findFieldByName("CHAR1.LEVEL"), nullptr);
    EXPECT_EQ(findFieldByControl("txtHPL", 2), nullptr);
    EXPECT_EQ(findFieldByControl("txtHPL", -1), nullptr);
    EXPECT_EQ(findFieldByControl("txtGP", 0), nullptr);
    EXPECT_EQ(findFieldByControl("cboMagic1", 16), nullptr);
    EXPECT_EQ(findFieldByControl("txtHP", 3), nullptr);
}

TEST(FieldTable, ObjectNamesJoinControlAndIndex)
{
    const struct {
        const char* name;
        const char* objectName;
    } rows[] = {
        {"char1.hp_left", "txtHPL_0"}, {"char2.guard", "txtGuard_1"}, {"char1.spell1", "cboMagic1_0"},
        {"char2.spell16", "cboMagic2_15"}, {"enemy3.kill", "chkKill_2"}, {"char2.max_exp", "chkExp_1"},
        {"gold", "txtGP"},             {"item_storage", "Command1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(field(row.name).objectName(), row.objectName) << row.name;
}

TEST(LoadOrder, FillsCharacterOneThenTwoThenTheEnemiesAndTheGoldLast)
{
    std::vector<std::string> expected;
    for (const char* character : {"char1.", "char2."}) {
        for (const char* name : {"level", "hp_left", "hp_right", "mp_left", "mp_right", "power", "magic", "speed",
                                 "guard"})
            expected.push_back(std::string(character) + name);
        for (int slot = 1; slot <= 16; ++slot)
            expected.push_back(std::string(character) + "spell" + std::to_string(slot));
    }
    for (const char* name : {"enemy1.hp", "enemy2.hp", "enemy3.hp", "gold"})
        expected.push_back(name);

    std::vector<std::string> actual;
    for (const Field* each : loadOrder())
        actual.push_back(each->name);
    EXPECT_EQ(actual, expected);
}

} // namespace
} // namespace quelmar
