// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Backups taken within one second must read as different times in a list,
// and times that need no fraction show none.
#include "state/store/backup_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelmar {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

const Time kNoon = std::chrono::sys_days(std::chrono::year(2026) / 12 / 12) + 12h;

struct TimesCase {
    const char* name;
    std::vector<std::chrono::nanoseconds> afterNoon;
    int digits;
};

const TimesCase kTimesCases[] = {
    {"none", {}, 0},
    {"one", {250ms}, 0},
    {"seconds_apart", {0ms, 1s, 1min}, 0},
    {"within_one_second", {100ms, 900ms}, 3},
    {"the_same_moment_twice", {100ms, 100ms}, 0},
    {"within_one_millisecond", {100ms, 100ms + 4us}, 6},
    {"within_one_microsecond", {100ms, 100ms + 1ns}, 9},
    {"only_one_pair_close", {0ms, 2s, 2s + 30ms}, 3},
    {"close_across_a_second", {999ms, 1001ms}, 0},
};

class FractionDigits : public testing::TestWithParam<TimesCase> {};

TEST_P(FractionDigits, AreTheFewestThatTellTheTimesApart)
{
    std::vector<Time> times;
    for (const std::chrono::nanoseconds after : GetParam().afterNoon)
        times.push_back(kNoon + std::chrono::duration_cast<std::chrono::system_clock::duration>(after));
    EXPECT_EQ(fractionDigitsToTellApart(times), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(Rows, FractionDigits, testing::ValuesIn(kTimesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecondFraction, IsCutNotRounded)
{
    const Time time = kNoon + 123456789ns;
    EXPECT_EQ(secondFraction(time, 0), "");
    EXPECT_EQ(secondFraction(time, 3), ".123");
    EXPECT_EQ(secondFraction(time, 6), ".123456");
    EXPECT_EQ(secondFraction(time, 9), ".123456789");
    EXPECT_EQ(secondFraction(kNoon + 999999999ns, 3), ".999");
}

} // namespace
} // namespace quelmar
