// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The backups' checksum is XXH64 with seed 0, whose values are published:
// a backup kept by one build must check out in every other.
#include "state/store/checksum.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelmar {
namespace {

// Bytes 3, 10, 17, ... (i * 7 + 3, wrapping), so every length is a new text.
std::vector<std::uint8_t> counting(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

struct ChecksumCase {
    const char* name;
    std::size_t length;
    std::uint64_t value; ///< from the published XXH64
};

// Lengths around each way the hash takes its input: single bytes, a word of
// four, words of eight, and stripes of 32.
const ChecksumCase kChecksumCases[] = {
    {"empty", 0, 0xef46db3751d8e999ULL},   {"one_byte", 1, 0x1f25c8d0bc1f4bb6ULL},
    {"four_bytes", 4, 0x9bb64b7d66ee9fdaULL}, {"seven_bytes", 7, 0x9a7b149959ce60d8ULL},
    {"eight_bytes", 8, 0xdab99d95c6f90092ULL}, {"one_stripe_less_one", 31, 0xa2aa5f33cc4a6119ULL},
    {"one_stripe", 32, 0x23c3c17ef790fd97ULL}, {"one_stripe_and_one", 33, 0x50a7cfc7ba588784ULL},
    {"a_thousand", 1000, 0x5f235fa033f1a3fbULL}, {"a_sample_state", 274432, 0x9d5d17aa7077d5fdULL},
};

class ChecksumTest : public testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumTest, HasThePublishedValueWhateverThePiecesAreFedIn)
{
    const ChecksumCase& row = GetParam();
    const std::vector<std::uint8_t> bytes = counting(row.length);
    EXPECT_EQ(checksumOf(bytes), row.value);
    // Pieces of 1, 4, 13, 40, ... bytes: every way a stripe can be split.
    Checksum pieces;
    for (std::size_t at = 0, size = 1; at < bytes.size(); at += size, size = size * 3 + 1)
        pieces.add(std::span(bytes).subspan(at, std::min(size, bytes.size() - at)));
    EXPECT_EQ(pieces.value(), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChecksumTest, testing::ValuesIn(kChecksumCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
