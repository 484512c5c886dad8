// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The spells a character can hold, as the game stores them and as the editor
// lists them. Each entry's text begins with the code the game stores for it,
// which is how a chosen entry turns back into its code when saving.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelmar {

struct SpellEntry {
    std::uint8_t code;
    std::string_view text;
};

inline constexpr int kSpellEntryCount = 38;

/// How many characters of a spell slot's text a save reads for the code:
/// every entry's code has at most two digits, so "12-F Bird" gives 12, and a
/// typed code is read from its first two characters as well.
inline constexpr int kSpellCodeTextLength = 2;

/// What a spell slot shows when its stored code has no entry in the list.
inline constexpr std::string_view kUnknownSpellText = "Unknown";

/// The spell list, in the order every spell combo box lists it.
[[nodiscard]] const std::array<SpellEntry, kSpellEntryCount>& spellList();

/// The list index (0..37) of the entry for a stored code, or nothing when the
/// game's code has no entry (the slot then shows "Unknown").
[[nodiscard]] std::optional<int> spellIndexForCode(std::uint8_t code);

/// The stored code of list entry `index` (0..37).
[[nodiscard]] std::uint8_t spellCodeForIndex(int index);

} // namespace quelmar
