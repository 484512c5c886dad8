// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_list.h"

#include <algorithm>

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

std::uint8_t spellCodeForIndex(int index)
{
    return kSpells.at(static_cast<std::size_t>(index)).code;
}

} // namespace quelmar
