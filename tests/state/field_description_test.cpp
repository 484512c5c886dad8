// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers, tooltips and the help say about each field: its
// spoken name and the values it takes. The words must match what a save
// accepts, or a user would be told a value is allowed that the save refuses.
#include "state/game/field_description.h"
#include "state/transaction/save_state.h"
#include "state/game/spell_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace quelmar {
namespace {

using test::edit;
using test::field;

struct DescribedField {
    const char* name;
    const char* spokenName;
    const char* allowedValues;
};

constexpr DescribedField kDescribedFields[] = {
    {"char1.level", "Character 1 level", "A number from 0 to 255."},
    {"char2.hp_right", "Character 2 HP right", "A number from 0 to 65535."},
    {"char1.mp_left", "Character 1 MP left", "A number from 0 to 65535."},
    {"char2.magic", "Character 2 magic", "A number from 0 to 255."},
    {"char1.guard", "Character 1 guard", "A number from 0 to 65535."},
    {"char1.spell1", "Character 1 spell slot 1", "A spell from the list, its name alone, or a spell code from 0 to 255."},
    {"char2.spell5", "Character 2 spell slot 5", "A spell from the list, its name alone, or a spell code from 0 to 255."},
    {"char2.spell16", "Character 2 spell slot 16", "A spell from the list, its name alone, or a spell code from 0 to 255."},
    {"char1.max_exp", "Character 1 max experience points",
     "When ticked, saving sets this character's experience to 9,999,999."},
    {"enemy3.hp", "Enemy 3 HP", "A number from 0 to 65535."},
    {"enemy1.kill", "Enemy 1 kill it for me", "When ticked, saving marks this enemy as killed."},
    {"gold", "Gold", "A number from -2147483648 to 2147483647."},
    {"item_storage", "Max out Item Storage", "When on, saving fills the item storage with every item, 99 of each."},
};

class FieldDescription : public testing::TestWithParam<DescribedField> {};

TEST_P(FieldDescription, SaysWhatTheFieldIsAndTakes)
{
    const DescribedField& row = GetParam();
    EXPECT_EQ(field(row.name).spokenName, row.spokenName);
    EXPECT_EQ(allowedValuesText(field(row.name)), row.allowedValues);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldDescription, testing::ValuesIn(kDescribedFields),
                         [](const testing::TestParamInfo<DescribedField>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

struct TypedField {
    const char* name;
    int typingLimit;
    const char* allowedValues;
};

// A box takes a few characters as typed, fewer than the file may hold: the
// words say both, and only one range when they are the same.
constexpr TypedField kTypedFields[] = {
    {"char1.level", 2, "Takes up to 2 digits: a number from 0 to 99. The file can hold 0 to 255."},
    {"char2.magic", 3, "Takes up to 3 digits: a number from 0 to 255."},
    {"char1.power", 3, "Takes up to 3 digits: a number from 0 to 999. The file can hold 0 to 65535."},
    {"enemy2.hp", 4, "Takes up to 4 digits: a number from 0 to 9999. The file can hold 0 to 65535."},
    {"gold", 7,
     "Takes up to 7 characters: a number from -999999 to 9999999. The file can hold -2147483648 to 2147483647."},
    {"char1.spell3", 0, "A spell from the list, its name alone, or a spell code from 0 to 255."},
};

class TypedFieldDescription : public testing::TestWithParam<TypedField> {};

TEST_P(TypedFieldDescription, SaysWhatTheBoxTakesAndWhatTheFileHolds)
{
    EXPECT_EQ(allowedValuesText(field(GetParam().name), GetParam().typingLimit), GetParam().allowedValues);
}

INSTANTIATE_TEST_SUITE_P(Fields, TypedFieldDescription, testing::ValuesIn(kTypedFields),
                         [](const testing::TestParamInfo<TypedField>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A screen reader user tells controls apart by name alone.
TEST(FieldDescription, EveryFieldHasItsOwnSpokenNameAndADescription)
{
    std::set<std::string> spokenNames;
    for (const Field& each : fieldTable()) {
        SCOPED_TRACE(each.name);
        EXPECT_TRUE(spokenNames.insert(each.spokenName).second);
        EXPECT_FALSE(allowedValuesText(each).empty());
    }
}

// The range a description states is the one the save enforces: both ends
// are stored, one step beyond either end is refused.
TEST(FieldDescription, StatedRangesAreTheOnesTheSaveEnforces)
{
    for (const Field& each : fieldTable()) {
        if (each.access != FieldAccess::ReadWrite)
            continue;
        SCOPED_TRACE(each.name);
        const ValueRange range = valueRange(each.kind);
        const std::string stated = allowedValuesText(each);
        EXPECT_NE(stated.find(" " + std::to_string(range.low) + " to " + std::to_string(range.high) + "."),
                  std::string::npos)
            << stated;
        EXPECT_TRUE(convertFieldText(edit(each.name, std::to_string(range.low))).ok());
        EXPECT_TRUE(convertFieldText(edit(each.name, std::to_string(range.high))).ok());
        EXPECT_FALSE(convertFieldText(edit(each.name, std::to_string(range.low - 1))).ok());
        EXPECT_FALSE(convertFieldText(edit(each.name, std::to_string(range.high + 1))).ok());
    }
}

// Every refusal of a range has one form, whichever end is passed.
TEST(FieldDescription, OutOfRangeTextQuotesTheTextAndNamesTheEnd)
{
    EXPECT_EQ(outOfRangeText("300", 300, {0, 255}), "\"300\" is above 255");
    EXPECT_EQ(outOfRangeText("-5", -5, {0, 255}), "\"-5\" is below 0");
    EXPECT_EQ(outOfRangeText("1e400", std::numeric_limits<double>::infinity(), {0, 65535}), "\"1e400\" is above 65535");
}

} // namespace
} // namespace quelmar
