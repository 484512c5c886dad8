// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The values each field takes, in words, for tooltips, screen readers and the
// help: built from the same ranges the save checks, so the words and the
// checks cannot drift apart.
#pragma once

#include "field_map.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quelmar {

/// What a field takes, in a sentence or two: "A number from 0 to 255." for a
/// typed field; for a check box or switch, what a save writes when it is on.
/// With `typingLimit`, the most characters its box takes as typed, it says
/// so and what that lets a user type, and what the file can hold when that
/// is more: "Takes up to 2 digits: a number from 0 to 99. The file can hold
/// 0 to 255."
[[nodiscard]] std::string allowedValuesText(const Field& field, int typingLimit = 0);

/// Why a number cannot be stored, in the one form every refusal of a
/// range takes: the text as the user gave it, quoted, and the end it passes,
/// "\"300\" is above 255" or "\"-5\" is below 0". `value` is the number the
/// text stands for.
[[nodiscard]] std::string outOfRangeText(std::string_view shown, double value, ValueRange range);

} // namespace quelmar
