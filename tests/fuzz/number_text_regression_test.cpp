// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Exponents at the limits of a 64-bit integer. The reader once added such an
// exponent to the number's magnitude in 64 bits, which overflowed: a typed
// "1e9223372036854775807" then read as 0 and a save stored gold 0 instead of
// refusing the number, while a tiny "0.001e-9223372036854775808" read as
// infinity.
#include "state/game/field_map.h"
#include "state/game/number_text.h"
#include "state/transaction/save_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace quelmar {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ExponentCase {
    const char* name;
    const char* text;
    double value;
};

const ExponentCase kExponentCases[] = {
    {"largest_exponent", "1e9223372036854775807", kInf},
    {"largest_exponent_two_digits_before", "10e9223372036854775807", kInf},
    {"largest_exponent_negative_number", "-1e9223372036854775807", -kInf},
    {"largest_exponent_plus_sign", "9e+9223372036854775807", kInf},
    {"one_past_largest_exponent", "1e9223372036854775808", kInf},
    {"smallest_exponent", "1e-9223372036854775808", 0},
    {"smallest_exponent_zeros_after_point", "0.001e-9223372036854775808", 0},
    {"smallest_exponent_negative_number", "-0.5e-9223372036854775808", 0},
    {"exponent_just_beyond_int", "1e2147483648", kInf},
    {"negative_exponent_just_beyond_int", "1e-2147483649", 0},
};

void PrintTo(const ExponentCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ExponentAtLimit : public testing::TestWithParam<ExponentCase> {};

TEST_P(ExponentAtLimit, ReadsAsInfinityOrZero)
{
    const ExponentCase& c = GetParam();
    const double value = leadingNumberValue(c.text);
    EXPECT_EQ(value, c.value);
    if (c.value == 0) {
        EXPECT_EQ(std::signbit(value), c.text[0] == '-');
    }
}

// The gold takes the leading number of its text: a huge one is refused,
// a vanishing one is stored as 0.
TEST_P(ExponentAtLimit, GoldRefusesHugeAndStoresTinyAsZero)
{
    const ExponentCase& c = GetParam();
    const ConvertedField gold = convertFieldText({findFieldByName("gold"), c.text, std::nullopt});
    if (std::isinf(c.value)) {
        EXPECT_FALSE(gold.ok());
        EXPECT_NE(gold.refusal.find(c.value > 0 ? "is above" : "is below"), std::string::npos) << gold.refusal;
    } else {
        ASSERT_TRUE(gold.ok()) << gold.refusal;
        EXPECT_EQ(gold.bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(, ExponentAtLimit, testing::ValuesIn(kExponentCases),
                         [](const testing::TestParamInfo<ExponentCase>& info) { return info.param.name; });

} // namespace
} // namespace quelmar
