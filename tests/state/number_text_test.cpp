// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How typed text becomes a number, and the hexadecimal helpers behind the
// loaded words.
#include "state/game/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quelmar {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct LeadingCase {
    const char* name;
    std::string text;
    double value;
    bool hasDigits;
    std::size_t consumed;
};

const LeadingCase kLeadingCases[] = {
    {"empty", "", 0, false, 0},
    {"blanks_only", "   ", 0, false, 0},
    {"integer", "42", 42, true, 2},
    {"trailing_letters", "12abc", 12, true, 2},
    {"letters_only", "abc", 0, false, 0},
    {"trailing_minus", "1-", 1, true, 1},
    {"fraction", "2.5", 2.5, true, 3},
    {"leading_point", ".5", 0.5, true, 2},
    {"trailing_point", "5.", 5, true, 2},
    {"second_point_stops", "1.2.3", 1.2, true, 3},
    {"point_only", ".", 0, false, 0},
    {"negative", "-7", -7, true, 2},
    {"plus", "+7", 7, true, 2},
    {"negative_fraction", "-.5", -0.5, true, 3},
    {"sign_only", "-", 0, false, 0},
    {"two_signs", "+-5", 0, false, 0},
    {"leading_blanks", "  42", 42, true, 4},
    {"tab", "\t7", 7, true, 2},
    {"blank_between_digits", "1 2", 12, true, 3},
    {"blank_after_sign", "- 5", -5, true, 3},
    {"exponent", "1e3", 1000, true, 3},
    {"exponent_upper_case", "2E2", 200, true, 3},
    {"exponent_negative", "15e-1", 1.5, true, 5},
    {"exponent_plus", "1e+2", 100, true, 4},
    {"exponent_without_digits", "1e", 1, true, 1},
    {"exponent_sign_without_digits", "1e-", 1, true, 1},
    {"exponent_then_letter", "3ex", 3, true, 1},
    {"exponent_too_large", "1e400", kInf, true, 5},
    {"negative_exponent_too_large", "-1e400", -kInf, true, 6},
    {"exponent_too_small", "1e-400", 0, true, 6},
    {"zero_with_huge_exponent", "0e400", 0, true, 5},
    {"exponent_beyond_any_integer", "1e99999999999999999999", kInf, true, 22},
    {"four_hundred_digits", "1" + std::string(400, '0'), kInf, true, 401},
    {"hexadecimal_prefix", "0x1F", 0, true, 1},
    {"basic_hex_prefix", "&H10", 0, false, 0},
    {"inf", "inf", 0, false, 0},
    {"infinity", "Infinity", 0, false, 0},
    {"nan", "nan", 0, false, 0},
    {"decimal_comma", "1,5", 1, true, 1},
    {"thousands_separator", "1,000", 1, true, 1},
    {"fullwidth_digits", "\xEF\xBC\x91\xEF\xBC\x92", 0, false, 0},
};

class LeadingNumberTest : public testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTest, ReadsOnlyTheNumberTheTextBeginsWith)
{
    const LeadingCase& row = GetParam();
    const LeadingNumber number = readLeadingNumber(row.text);
    EXPECT_EQ(number.value, row.value);
    EXPECT_EQ(number.hasDigits, row.hasDigits);
    EXPECT_EQ(number.consumed, row.consumed);
    EXPECT_EQ(leadingNumberValue(row.text), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, LeadingNumberTest, testing::ValuesIn(kLeadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WholeCase {
    const char* name;
    const char* text;
    std::optional<double> value;
};

const WholeCase kWholeCases[] = {
    {"integer", "12", 12},
    {"blanks_around", " 12\t", 12},
    {"fraction", "2.5", 2.5},
    {"exponent", "1e2", 100},
    {"negative", "-3", -3},
    {"empty", "", std::nullopt},
    {"blanks_only", "  ", std::nullopt},
    {"letters", "abc", std::nullopt},
    {"trailing_letters", "12abc", std::nullopt},
    {"letter_after_blank", "12 a", std::nullopt},
    {"exponent_without_digits", "1e", std::nullopt},
    {"hexadecimal", "0x10", std::nullopt},
    {"decimal_comma", "1,5", std::nullopt},
    {"sign_only", "-", std::nullopt},
};

class WholeNumberTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, AcceptsOnlyTextThatIsOneNumber)
{
    EXPECT_EQ(wholeNumberValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, WholeNumberTest, testing::ValuesIn(kWholeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlainCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> value;
};

const PlainCase kPlainCases[] = {
    {"digits", "42", 42},
    {"leading_zeros", "007", 7},
    {"negative", "-5", -5},
    {"plus", "+5", 5},
    {"minus_zero", "-0", 0},
    {"too_long_is_held", "123456789012345678901234", 1'000'000'000'000'000'000},
    {"empty", "", std::nullopt},
    {"sign_only", "-", std::nullopt},
    {"blank_before", " 5", std::nullopt},
    {"blank_after", "5 ", std::nullopt},
    {"fraction", "2.5", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"trailing_letters", "12abc", std::nullopt},
    {"two_signs", "--5", std::nullopt},
};

class PlainWholeNumberTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainWholeNumberTest, TakesOnlyASignAndDigits)
{
    EXPECT_EQ(plainWholeNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlainWholeNumberTest, testing::ValuesIn(kPlainCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
    const char* name;
    double value;
    double rounded;
};

const RoundCase kRoundCases[] = {
    {"two_and_a_half", 2.5, 2},
    {"three_and_a_half", 3.5, 4},
    {"minus_two_and_a_half", -2.5, -2},
    {"minus_three_and_a_half", -3.5, -4},
    {"one_half", 0.5, 0},
    {"one_and_a_half", 1.5, 2},
    {"minus_one_half", -0.5, 0},
    {"just_below_one_half", 0.49999999999999994, 0},
    {"just_above_two_and_a_half", 2.5000000000000004, 3},
    {"below_half", 2.4, 2},
    {"above_half", 2.6, 3},
    {"negative_above_half", -2.6, -3},
    {"whole", 7, 7},
    {"word_limit_half", 65535.5, 65536},
    {"byte_limit_half", 254.5, 254},
    {"beyond_fraction_precision", 4503599627370497.0, 4503599627370497.0},
    {"huge", 1e300, 1e300},
    {"infinity", kInf, kInf},
    {"minus_infinity", -kInf, -kInf},
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, SendsHalvesToTheEvenNeighbour)
{
    EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundHalfEvenTest, testing::ValuesIn(kRoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoundHalfEven, LeavesNanAsNan)
{
    EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

struct HexCase {
    const char* name;
    const char* text;
    std::uint64_t value;
};

const HexCase kHexCases[] = {
    {"empty", "", 0},
    {"zero", "0", 0},
    {"prefix_only", "&H", 0},
    {"byte", "FF", 255},
    {"lower_case_prefix", "&h0100", 256},
    {"word", "FFFF", 65535},
    {"largest", "FFFFFFFF", 4294967295u},
    {"nine_digits_keep_last_eight", "123456789", 591751049},
    {"nine_f_keep_last_eight", "FFFFFFFFF", 4294967295u},
    {"prefix_and_nine_digits", "&H123456789", 591751049},
    {"invalid_digit_beyond_last_eight", "G12345678", 0x12345678},
    {"not_hexadecimal", "12G4", 0},
    {"negative", "-1", 0},
    {"three_digits", "1FF", 511},
    {"prefix_lower_case_digits", "&H1ff", 511},
    {"blank", " FF", 0},
    {"prefix_twice", "&H&H12", 0},
    {"h_without_ampersand", "H10", 0},
};

class HexToValueTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexToValueTest, ParsesUpToEightDigits)
{
    EXPECT_EQ(hexToValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, HexToValueTest, testing::ValuesIn(kHexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordToValue, ReadsTheSignedWordAsUnsigned)
{
    const struct {
        std::int16_t word;
        std::uint32_t value;
    } rows[] = {{0, 0}, {1, 1}, {32767, 32767}, {-32768, 32768}, {-1, 65535}, {-256, 65280}};
    for (const auto& row : rows)
        EXPECT_EQ(wordToValue(row.word), row.value) << row.word;
}

} // namespace
} // namespace quelmar
