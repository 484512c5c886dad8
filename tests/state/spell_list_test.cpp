// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The spell list and the mapping between stored codes and list entries. A
// wrong mapping shows the player the wrong spell and writes it back on save.
#include "spell_text_cases.h"
#include "state/transaction/save_state.h"
#include "state/game/spell_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace quelmar {
namespace {

struct ExpectedEntry {
    int code;
    const char* text;
};

// In list order; the list index is the position in this table.
constexpr ExpectedEntry kExpectedEntries[] = {
    {1, "1-Fire 1"},     {2, "2-Fire 2"},     {3, "3-Ice 1"},      {4, "4-Ice 2"},      {5, "5-Laser 1"},
    {6, "6-Laser 2"},    {7, "7-Laser 3"},    {12, "12-F Bird"},   {13, "13-F Ball"},   {14, "14-Blzrd 1"},
    {15, "15-Blzrd 2"},  {16, "16-Thnder 1"}, {17, "17-Thnder 2"}, {21, "21-Petrify"},  {22, "22-Defnse 1"},
    {23, "23-Defnse 2"}, {24, "24-Heal 1"},   {25, "25-Heal 2"},   {26, "26-Heal 3"},   {27, "27-MPCtchr"},
    {28, "28-Agility"},  {29, "29-F Shid"},   {30, "30-Protect"},  {31, "31-Exit"},     {32, "32-Raner"},
    {33, "33-Power"},    {34, "34-HPCtchr"},  {35, "35-Elixer"},   {36, "36-Legus"},    {40, "40-Vacuum1"},
    {41, "41-Vacuum2"},  {45, "45-Purify"},   {46, "46-Revive1"},  {47, "47-Revive2"},  {55, "55-Poison"},
    {56, "56-Hail"},     {65, "65-Poison"},   {66, "66-Hail"},
};

// The codes come in runs; inside a run the list index is the code minus a fixed amount.
struct CodeRun {
    int first;
    int last;
    int shift;
};
constexpr CodeRun kRuns[] = {{1, 7, 1}, {12, 17, 5}, {21, 36, 8}, {40, 41, 11}, {45, 47, 14}, {55, 56, 21}, {65, 66, 29}};

std::optional<int> expectedIndex(int code)
{
    for (const CodeRun& run : kRuns) {
        if (code >= run.first && code <= run.last)
            return code - run.shift;
    }
    return std::nullopt;
}

TEST(SpellList, HoldsTheThirtyEightEntriesInListOrder)
{
    const auto& list = spellList();
    ASSERT_EQ(std::size(kExpectedEntries), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(kExpectedEntries[i].text);
        EXPECT_EQ(list[i].code, kExpectedEntries[i].code);
        EXPECT_EQ(list[i].text, kExpectedEntries[i].text);
        EXPECT_EQ(spellCodeForIndex(static_cast<int>(i)), kExpectedEntries[i].code);
    }
    EXPECT_EQ(kUnknownSpellText, "Unknown");
}

TEST(SpellList, EveryCodeMapsToItsRunOrToNoEntry)
{
    int known = 0;
    for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const std::optional<int> index = spellIndexForCode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(index, expectedIndex(code));
        if (index) {
            ++known;
            EXPECT_EQ(spellList()[static_cast<std::size_t>(*index)].code, code);
        }
    }
    EXPECT_EQ(known, 38);
}

TEST(SpellList, OutOfRangeIndexIsAnErrorNotARandomCode)
{
    EXPECT_THROW((void)spellCodeForIndex(-1), std::out_of_range);
    EXPECT_THROW((void)spellCodeForIndex(38), std::out_of_range);
}

// Saving turns a chosen entry back into its code; this must give back the
// very code for every entry, in every slot.
TEST(SpellList, EveryEntrySavesAsItsOwnCodeInEverySlot)
{
    for (const char* character : {"char1.", "char2."}) {
        for (int slot = 1; slot <= 16; ++slot) {
            const std::string name = std::string(character) + "spell" + std::to_string(slot);
            for (const ExpectedEntry& entry : kExpectedEntries) {
                SCOPED_TRACE(name + " " + entry.text);
                const ConvertedField converted = convertFieldText(test::edit(name, entry.text));
                ASSERT_TRUE(converted.ok()) << converted.refusal;
                EXPECT_EQ(converted.bytes, std::vector<std::uint8_t>{static_cast<std::uint8_t>(entry.code)});
            }
        }
    }
}

// What a slot shows reads back as the code it shows, for all 256 codes:
// entries as themselves, the rest as "199-Unknown", never a bare "Unknown"
// that would stand for every such code alike.
TEST(SpellList, EveryCodeShowsAsATextThatReadsBackAsIt)
{
    for (int code = 0; code <= 255; ++code) {
        const std::string shown = spellTextForCode(static_cast<std::uint8_t>(code));
        SCOPED_TRACE(shown);
        if (!spellIndexForCode(static_cast<std::uint8_t>(code))) {
            EXPECT_EQ(shown, std::to_string(code) + "-Unknown");
        }
        EXPECT_EQ(spellCodeForText(shown).code, std::optional<std::uint8_t>(static_cast<std::uint8_t>(code)));
    }
}

// What a typed text stores, or why it is refused; the command-line tool's
// and the editor's tests hold them to the same table.
class SpellText : public testing::TestWithParam<fixture::SpellTextCase> {};

TEST_P(SpellText, StoresTheCodeItNamesOrIsRefused)
{
    const fixture::SpellTextCase& row = GetParam();
    const SpellTextCode read = spellCodeForText(row.text);
    const ConvertedField converted = convertFieldText(test::edit("char2.spell16", row.text));
    if (row.code < 0) {
        EXPECT_FALSE(read.code.has_value());
        EXPECT_EQ(read.refusal, row.refusal);
        EXPECT_EQ(converted.refusal, row.refusal);
        EXPECT_TRUE(converted.bytes.empty());
        return;
    }
    EXPECT_EQ(read.code, std::optional<std::uint8_t>(static_cast<std::uint8_t>(row.code))) << read.refusal;
    EXPECT_EQ(converted.bytes, std::vector<std::uint8_t>{static_cast<std::uint8_t>(row.code)});
}

INSTANTIATE_TEST_SUITE_P(Texts, SpellText, testing::ValuesIn(fixture::kSpellTextCases),
                         [](const testing::TestParamInfo<fixture::SpellTextCase>& info) { return info.param.name; });

// Every entry's name alone stands for its entry, unless another entry has
// the same name; then it is refused, never taken as the first of them.
TEST(SpellText, EveryNameAloneIsItsEntryOrRefusedWhenShared)
{
    for (const SpellEntry& entry : spellList()) {
        const std::string_view name = entry.text.substr(entry.text.find('-') + 1);
        SCOPED_TRACE(std::string(name));
        const auto sharing = std::count_if(spellList().begin(), spellList().end(), [&](const SpellEntry& other) {
            return other.text.substr(other.text.find('-') + 1) == name;
        });
        const SpellTextCode read = spellCodeForText(name);
        if (sharing == 1)
            EXPECT_EQ(read.code, std::optional<std::uint8_t>(entry.code));
        else
            EXPECT_FALSE(read.code.has_value());
    }
}

} // namespace
} // namespace quelmar
