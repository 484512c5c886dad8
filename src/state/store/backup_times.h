// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Showing the times of backups so that each reads as its own: two saves
// within one second keep two backups, which a list to the second would show
// as the same time.
#pragma once

#include <chrono>
#include <span>
#include <string>

namespace quelmar {

/// How many digits of the second's fraction a list of times needs so that no
/// two different times read the same: 0 when no two fall within one second,
/// else the fewest of 3, 6 and 9 that tell them apart.
[[nodiscard]] int fractionDigitsToTellApart(std::span<const std::chrono::system_clock::time_point> times);

/// The first `digits` (0 to 9) digits of the fraction of `time`'s second,
/// after a point: ".123" for 3; empty for 0.
[[nodiscard]] std::string secondFraction(std::chrono::system_clock::time_point time, int digits);

} // namespace quelmar
