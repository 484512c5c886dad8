// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wram_checks.h"

#include "test_rom.h"

#include <cstdio>

namespace quelmar::emu {

namespace {

constexpr int kListed = 8;

std::string hexByte(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string hexOffset(std::uint32_t offset)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%04X", offset);
    return text;
}

} // namespace

std::string patternProblems(std::span<const std::uint8_t> wram)
{
    if (wram.size() != kWramSize)
        return "work RAM is " + std::to_string(wram.size()) + " bytes, not " + std::to_string(kWramSize);
    std::string problems;
    int wrong = 0;
    for (const PatternRun& run : testPattern()) {
        for (std::uint32_t offset = run.wramOffset; offset < run.wramOffset + run.length; ++offset) {
            const int expected = patternByteAt(offset);
            if (wram[offset] == expected)
                continue;
            if (wrong++ < kListed)
                problems += hexOffset(offset) + " holds " + hexByte(wram[offset]) + ", not " + hexByte(expected) + "; ";
        }
    }
    if (wrong)
        problems = std::to_string(wrong) + " pattern bytes are wrong: " + problems;
    return problems;
}

std::vector<std::uint32_t> differingOffsets(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i])
            offsets.push_back(static_cast<std::uint32_t>(i));
    }
    return offsets;
}

std::string describeDifferences(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                const std::vector<std::uint32_t>& offsets)
{
    std::string text;
    for (std::size_t i = 0; i < offsets.size() && i < kListed; ++i) {
        const std::uint32_t offset = offsets[i];
        text += hexOffset(offset) + ": " + hexByte(before[offset]) + " -> " + hexByte(after[offset]) + ", ";
    }
    if (offsets.size() > kListed)
        text += "and " + std::to_string(offsets.size() - kListed) + " more";
    return text;
}

} // namespace quelmar::emu
