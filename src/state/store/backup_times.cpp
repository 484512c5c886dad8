// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_times.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quelmar {

namespace {

using namespace std::chrono;

// The time cut to `digits` digits of its second's fraction, in nanoseconds.
long long truncated(system_clock::time_point time, int digits)
{
    long long step = 1'000'000'000;
    for (int i = 0; i < digits; ++i)
        step /= 10;
    const long long nanos = duration_cast<nanoseconds>(time.time_since_epoch()).count();
    // Towards minus infinity, as the clock's seconds count.
    return (nanos >= 0 ? nanos / step : (nanos - step + 1) / step) * step;
}

bool tellsApart(std::span<const system_clock::time_point> times, int digits)
{
    std::vector<system_clock::time_point> sorted(times.begin(), times.end());
    std::ranges::sort(sorted);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != sorted[i - 1] && truncated(sorted[i], digits) == truncated(sorted[i - 1], digits))
            return false;
    }
    return true;
}

} // namespace

int fractionDigitsToTellApart(std::span<const system_clock::time_point> times)
{
    for (const int digits : {0, 3, 6}) {
        if (tellsApart(times, digits))
            return digits;
    }
    return 9;
}

std::string secondFraction(system_clock::time_point time, int digits)
{
    if (digits <= 0)
        return {};
    digits = std::min(digits, 9);
    const long long nanos = duration_cast<nanoseconds>(time.time_since_epoch()).count() % 1'000'000'000;
    char text[16];
    std::snprintf(text, sizeof text, ".%09lld", nanos < 0 ? nanos + 1'000'000'000 : nanos);
    return std::string(text, static_cast<std::size_t>(digits) + 1);
}

} // namespace quelmar
