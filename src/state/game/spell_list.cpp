// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_list.h"

#include "field_description.h"
#include "field_map.h"

#include <algorithm>
#include <vector>

namespace quelmar {

namespace {

constexpr std::array<SpellEntry, kSpellEntryCount> kSpells = {{
    {1, "1-Fire 1"},     {2, "2-Fire 2"},     {3, "3-Ice 1"},      {4, "4-Ice 2"},
    {5, "5-Laser 1"},    {6, "6-Laser 2"},    {7, "7-Laser 3"},    {12, "12-F Bird"},
    {13, "13-F Ball"},   {14, "14-Blzrd 1"},  {15, "15-Blzrd 2"},  {16, "16-Thnder 1"},
    {17, "17-Thnder 2"}, {21, "21-Petrify"},  {22, "22-Defnse 1"}, {23, "23-Defnse 2"},
    {24, "24-Heal 1"},   {25, "25-Heal 2"},   {26, "26-Heal 3"},   {27, "27-MPCtchr"},
    {28, "28-Agility"},  {29, "29-F Shid"},   {30, "30-Protect"},  {31, "31-Exit"},
    {32, "32-Raner"},    {33, "33-Power"},    {34, "34-HPCtchr"},  {35, "35-Elixer"},
    {36, "36-Legus"},    {40, "40-Vacuum1"},  {41, "41-Vacuum2"},  {45, "45-Purify"},
    {46, "46-Revive1"},  {47, "47-Revive2"},  {55, "55-Poison"},   {56, "56-Hail"},
    {65, "65-Poison"},   {66, "66-Hail"},
}};

// The list is sorted by code, so a binary search finds an entry.
static_assert(std::is_sorted(kSpells.begin(), kSpells.end(),
                             [](const SpellEntry& a, const SpellEntry& b) { return a.code < b.code; }));

std::string_view withoutBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The part of an entry's text after its code and hyphen: "Heal 1".
std::string_view nameOf(const SpellEntry& entry)
{
    return entry.text.substr(entry.text.find('-') + 1);
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A code written as the entries write theirs: digits, then nothing or a
// hyphen and anything. Nothing when the text does not begin so.
std::optional<SpellTextCode> readTypedCode(std::string_view text)
{
    const ValueRange range = valueRange(FieldKind::SpellCode);
    const bool negative = text.size() > 1 && text.front() == '-' && isDigit(text[1]);
    const std::string_view number = negative ? text.substr(1) : text;
    const std::size_t digits = std::find_if_not(number.begin(), number.end(), isDigit) - number.begin();
    if (digits == 0 || (digits < number.size() && number[digits] != '-'))
        return std::nullopt;
    if (negative)
        return SpellTextCode{std::nullopt, outOfRangeText(text, -1, range)};
    // Leading zeros aside, more than three digits are above any code.
    std::string_view significant = number.substr(0, digits);
    while (significant.size() > 1 && significant.front() == '0')
        significant.remove_prefix(1);
    std::int64_t value = range.high + 1;
    if (significant.size() <= 3) {
        value = 0;
        for (const char c : significant)
            value = value * 10 + (c - '0');
    }
    if (value > range.high)
        return SpellTextCode{std::nullopt, outOfRangeText(text, value, range)};
    return SpellTextCode{static_cast<std::uint8_t>(value), {}};
}

} // namespace

const std::array<SpellEntry, kSpellEntryCount>& spellList()
{
    return kSpells;
}

std::optional<int> spellIndexForCode(std::uint8_t code)
{
    const auto it = std::lower_bound(kSpells.begin(), kSpells.end(), code,
                                     [](const SpellEntry& entry, std::uint8_t c) { return entry.code < c; });
    if (it == kSpells.end() || it->code != code)
        return std::nullopt;
    return static_cast<int>(it - kSpells.begin());
}

std::string spellTextForCode(std::uint8_t code)
{
    if (const std::optional<int> index = spellIndexForCode(code))
        return std::string(spellList()[static_cast<std::size_t>(*index)].text);
    return std::to_string(code) + "-" + std::string(kUnknownSpellText);
}

std::uint8_t spellCodeForIndex(int index)
{
    return kSpells.at(static_cast<std::size_t>(index)).code;
}

SpellTextCode spellCodeForText(std::string_view typed)
{
    const std::string_view text = withoutBlanks(typed);
    const ValueRange range = valueRange(FieldKind::SpellCode);
    if (text.empty()) {
        return {std::nullopt, "is empty; choose a spell from the list or type a code from " +
                                  std::to_string(range.low) + " to " + std::to_string(range.high)};
    }
    // Every entry begins with its code, so the entries themselves read as codes.
    if (std::optional<SpellTextCode> code = readTypedCode(text))
        return *code;
    std::vector<const SpellEntry*> named;
    for (const SpellEntry& entry : kSpells) {
        if (equalIgnoringCase(nameOf(entry), text))
            named.push_back(&entry);
    }
    if (named.size() == 1)
        return {named.front()->code, {}};
    if (named.size() > 1) {
        std::string entries;
        for (const SpellEntry* entry : named)
            entries += (entries.empty() ? "" : " and ") + quoted(entry->text);
        return {std::nullopt, quoted(text) + " names " + std::to_string(named.size()) + " spells, " + entries +
                                  "; choose one of them"};
    }
    return {std::nullopt, quoted(text) + " is neither a spell of the list nor a code from " +
                              std::to_string(range.low) + " to " + std::to_string(range.high)};
}

} // namespace quelmar
