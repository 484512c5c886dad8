// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The number reader and the hexadecimal helpers on arbitrary text, each
// checked against the C library doing the same job another way.

#include "check.h"
#include "state/game/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace quelmar;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// strtod is locale-dependent and accepts hexadecimal, "inf" and "nan"; the
// reader accepts none of those, so what it took is plain decimal text that
// strtod in the "C" locale (the locale of this process) reads in full.
void checkLeadingNumber(std::string_view text)
{
    const LeadingNumber number = readLeadingNumber(text);
    FUZZ_CHECK(number.consumed <= text.size());
    FUZZ_CHECK(!std::isnan(number.value));
    if (!number.hasDigits) {
        FUZZ_CHECK(number.value == 0.0 && number.consumed == 0);
        FUZZ_CHECK(!wholeNumberValue(text).has_value());
        return;
    }
    // The count may take in blanks after the number, never anything else.
    const std::string_view read = text.substr(0, number.consumed);
    const std::size_t last = read.find_last_not_of(" \t");
    FUZZ_CHECK(last != std::string_view::npos && (read[last] == '.' || (read[last] >= '0' && read[last] <= '9')));

    std::string taken;
    for (const char c : read) {
        if (!isBlank(c))
            taken += c;
    }
    FUZZ_CHECK(taken.find_first_not_of("0123456789+-.eE") == std::string::npos);
    errno = 0;
    char* end = nullptr;
    const double expected = std::strtod(taken.c_str(), &end);
    FUZZ_CHECK(end == taken.c_str() + taken.size());
    FUZZ_CHECK(number.value == expected);

    // What follows the number cannot continue it: reading only the taken
    // part gives the same.
    const LeadingNumber again = readLeadingNumber(read);
    FUZZ_CHECK(again.consumed == number.consumed && again.value == number.value);

    const bool onlyBlanksAfter = text.substr(number.consumed).find_first_not_of(" \t") == std::string_view::npos;
    const std::optional<double> whole = wholeNumberValue(text);
    FUZZ_CHECK(whole.has_value() == onlyBlanksAfter);
    FUZZ_CHECK(!whole || *whole == number.value);
}

// nearbyint in the default rounding mode sends halves to the even neighbour.
void checkRounding(double value)
{
    const double rounded = roundHalfEven(value);
    if (std::isnan(value)) {
        FUZZ_CHECK(std::isnan(rounded));
        return;
    }
    FUZZ_CHECK(rounded == std::nearbyint(value));
}

void checkHex(std::string_view text)
{
    std::string_view digits = text;
    if (digits.size() >= 2 && digits[0] == '&' && (digits[1] == 'H' || digits[1] == 'h'))
        digits.remove_prefix(2);
    if (digits.size() > 8)
        digits.remove_prefix(digits.size() - 8);
    std::uint64_t expected = 0;
    const std::string copy(digits);
    if (!copy.empty() && copy.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        expected = std::strtoull(copy.c_str(), nullptr, 16);
    const std::uint64_t value = hexToValue(text);
    FUZZ_CHECK(value == expected);
    FUZZ_CHECK(value <= 0xFFFFFFFFu);
}

void checkWord(std::int16_t word)
{
    const std::uint32_t value = wordToValue(word);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(static_cast<std::uint16_t>(word)));
    FUZZ_CHECK(value == hexToValue(hex));
    FUZZ_CHECK(value <= 65535);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkLeadingNumber(text);
    checkHex(text);
    checkRounding(leadingNumberValue(text));
    // The input's first bytes as a double and as a stored word reach the
    // values no decimal text gives: NaN, subnormals, huge halves.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkRounding(raw);
    }
    if (size >= 2)
        checkWord(static_cast<std::int16_t>(data[0] | data[1] << 8));
    return 0;
}
