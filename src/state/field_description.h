// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The values each field takes, in words, for tooltips, screen readers and the
// help: built from the same ranges the save checks, so the words and the
// checks cannot drift apart.
#pragma once

#include "field_map.h"

#include <string>

namespace quelmar {

/// One sentence saying what a field takes: "A number from 0 to 255." for a
/// typed field; for a check box or switch, what a save writes when it is on.
[[nodiscard]] std::string allowedValuesText(const Field& field);

/// The spell codes a user can type into a spell slot: the save reads only
/// the first kSpellCodeTextLength characters, within valueRange(SpellCode).
[[nodiscard]] ValueRange typedSpellCodeRange();

} // namespace quelmar
