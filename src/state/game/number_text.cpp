// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quelmar {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// from_chars leaves the value alone when the number does not fit a double;
// what remains is whether it was too large (infinity) or too small (zero).
double outOfRangeValue(std::string_view number)
{
    const bool negative = number.front() == '-';
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, mark);
    // An int, so that any exponent beyond its range fails to parse and
    // saturates below; a long long near its limits would overflow the sum.
    int exponent = 0;
    if (mark != std::string_view::npos) {
        std::string_view digits = number.substr(mark + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // A huge exponent saturates; only its sign matters then.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            exponent = digits.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    // Decimal magnitude: significant digits before the point, or minus the
    // zeros that follow the point before the first significant digit.
    const std::size_t first = mantissa.find_first_of("123456789");
    const std::size_t point = mantissa.find('.');
    const long long integerEnd = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    const long long magnitude = static_cast<long long>(integerEnd) - static_cast<long long>(first) + exponent;
    if (magnitude > 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return negative ? -0.0 : 0.0;
}

// Walks the text once, copying the characters that belong to the number into
// `digits` without blanks, so that from_chars (locale-free) can convert it.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : m_text(text) {}

    LeadingNumber scan()
    {
        std::size_t end = 0;
        takeSign();
        const std::size_t mantissaDigits = takeDigits() + (takePoint() ? takeDigits() : 0);
        if (mantissaDigits == 0)
            return {};
        end = m_pos;
        // An exponent only counts when a digit follows it: "1e" is 1, read up to "1".
        const std::size_t beforeExponent = m_number.size();
        if (takeExponentMark()) {
            takeSign();
            if (takeDigits() > 0)
                end = m_pos;
            else
                m_number.resize(beforeExponent);
        }
        return {convert(), end, true};
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    bool takeIf(bool (*accept)(char))
    {
        skipBlanks();
        if (m_pos < m_text.size() && accept(m_text[m_pos])) {
            m_number += m_text[m_pos++];
            return true;
        }
        return false;
    }

    void takeSign()
    {
        takeIf([](char c) { return c == '+' || c == '-'; });
    }

    std::size_t takeDigits()
    {
        std::size_t count = 0;
        while (takeIf(isDigit))
            ++count;
        return count;
    }

    bool takePoint()
    {
        return takeIf([](char c) { return c == '.'; });
    }

    bool takeExponentMark()
    {
        return takeIf([](char c) { return c == 'e' || c == 'E'; });
    }

    double convert() const
    {
        // from_chars takes no leading '+'.
        std::string_view number = m_number;
        if (!number.empty() && number.front() == '+')
            number.remove_prefix(1);
        double value = 0.0;
        const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        (void)ptr;
        if (error == std::errc::result_out_of_range)
            return outOfRangeValue(number);
        return value;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_number;
};

} // namespace

LeadingNumber readLeadingNumber(std::string_view text)
{
    return NumberScanner(text).scan();
}

double leadingNumberValue(std::string_view text)
{
    return readLeadingNumber(text).value;
}

std::optional<double> wholeNumberValue(std::string_view text)
{
    const LeadingNumber number = readLeadingNumber(text);
    if (!number.hasDigits)
        return std::nullopt;
    for (std::size_t i = number.consumed; i < text.size(); ++i) {
        if (!isBlank(text[i]))
            return std::nullopt;
    }
    return number.value;
}

std::optional<std::int64_t> plainWholeNumber(std::string_view text)
{
    // Every field's range has at most ten digits; reading on could overflow.
    constexpr std::int64_t kBeyondEveryRange = 1'000'000'000'000'000'000;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        const int digit = c - '0';
        value = value > (kBeyondEveryRange - digit) / 10 ? kBeyondEveryRange : value * 10 + digit;
    }
    return negative ? -value : value;
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5)
        return floor;
    if (fraction > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::uint64_t hexToValue(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h'))
        text.remove_prefix(2);
    // Only the last eight digits count, as if the text were padded with zeros.
    if (text.size() > 8)
        text.remove_prefix(text.size() - 8);
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

std::uint32_t wordToValue(std::int16_t word)
{
    return static_cast<std::uint16_t>(word);
}

} // namespace quelmar
