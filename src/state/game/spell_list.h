// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The spells a character can hold, as the game stores them and as the editor
// lists them. Each entry's text begins with the code the game stores for it,
// which is how a chosen entry turns back into its code when saving.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmar {

struct SpellEntry {
    std::uint8_t code;
    std::string_view text;
};

inline constexpr int kSpellEntryCount = 38;

/// What a spell slot shows when its stored code has no entry in the list.
inline constexpr std::string_view kUnknownSpellText = "Unknown";

/// The spell list, in the order every spell combo box lists it.
[[nodiscard]] const std::array<SpellEntry, kSpellEntryCount>& spellList();

/// The list index (0..37) of the entry for a stored code, or nothing when the
/// game's code has no entry (the slot then shows "Unknown").
[[nodiscard]] std::optional<int> spellIndexForCode(std::uint8_t code);

/// What a spell slot shows for a stored code: its list entry, or for a code
/// without one the code and "Unknown", "199-Unknown", which spellCodeForText
/// reads back as the same code, so the text alone keeps the code.
[[nodiscard]] std::string spellTextForCode(std::uint8_t code);

/// The stored code of list entry `index` (0..37).
[[nodiscard]] std::uint8_t spellCodeForIndex(int index);

/// The code a spell slot's text stands for, or why it stands for none.
struct SpellTextCode {
    std::optional<std::uint8_t> code; ///< empty when refused
    std::string refusal;              ///< e.g. "\"Heal 1 please\" is not a spell of the list ..."
};

/// Reads what a user typed or chose in a spell slot, blanks around it aside:
/// - an entry of the list, "24-Heal 1";
/// - an entry's name alone, ignoring case, "heal 1" (a name that two
///   entries share, such as "Poison", is refused as ambiguous);
/// - a whole decimal number within the codes a slot stores, 0..255,
///   optionally followed by "-" and anything, as the entries are written:
///   "199", "24-", "24-Heal 1".
/// Anything else is refused rather than guessed at, an empty text included.
[[nodiscard]] SpellTextCode spellCodeForText(std::string_view text);

} // namespace quelmar
