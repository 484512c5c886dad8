// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen-S's states (format 9), bare as its libretro core writes them and in
// RetroArch's container, plain and rzip. The ROM's file name sits ahead of
// the blocks, so a longer name moves the game memory: a row renames the ROM
// in the real data. The damaged rows are patched from the real data too.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmar {
namespace {

using fixture::readBytes;
using fixture::writeBytes;
using test::sharedState;
using test::TempDir;

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

constexpr const char* kBare = "mesen/mesens_rom_echo.bin";
constexpr const char* kRetroArch = "mesen/ra114_mesens_rom_echo.state";
constexpr std::size_t kNameLengthAt = 52;
constexpr std::size_t kNameAt = 56;
constexpr std::int64_t kMemoryAt = 0x86; // with the ROM named "rom_echo.sfc"
constexpr std::size_t kMemoryBlockAt = 0x6C; // its length
constexpr std::uint32_t kRzipChunk = 128 * 1024;

// The data with the ROM's name replaced.
Bytes renamed(const Bytes& data, std::string_view name)
{
    const std::size_t oldLength = data[kNameLengthAt] | data[kNameLengthAt + 1] << 8;
    Bytes out(data.begin(), data.begin() + kNameLengthAt);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(name.size() >> (8 * i)));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(kNameAt + oldLength), data.end());
    return out;
}

enum class Source : std::uint8_t { Bare, RetroArch, BareRenamed, RetroArchRzip };

struct SampleRow {
    const char* name;
    Source source;
    const char* format;    ///< as show prints it
    std::int64_t memoryAt; ///< in the decompressed data
};

constexpr std::string_view kLongName = "Quelmar - the test cartridge with a much longer name (v1.1).sfc";

const SampleRow kSamples[] = {
    {"core_data", Source::Bare, "mesen-s", kMemoryAt},
    {"core_data_longer_rom_name", Source::BareRenamed, "mesen-s",
     kMemoryAt + static_cast<std::int64_t>(kLongName.size()) - 12},
    {"retroarch", Source::RetroArch, "retroarch+mesen-s", 16 + kMemoryAt},
    {"retroarch_rzip", Source::RetroArchRzip, "retroarch+mesen-s (rzip)", 16 + kMemoryAt},
};

Bytes sampleFile(Source source)
{
    switch (source) {
    case Source::Bare:
        return sharedState(kBare);
    case Source::BareRenamed: {
        const Bytes bare = sharedState(kBare);
        return bare.empty() ? bare : renamed(bare, kLongName);
    }
    case Source::RetroArch:
        return sharedState(kRetroArch);
    case Source::RetroArchRzip: {
        const Bytes plain = sharedState(kRetroArch);
        return plain.empty() ? plain : test::rzipped(plain, kRzipChunk);
    }
    }
    return {};
}

class MesenSSamples : public testing::TestWithParam<SampleRow> {};

TEST_P(MesenSSamples, AreRecognisedAndHoldTheRomsPattern)
{
    const SampleRow& row = GetParam();
    const Bytes file = sampleFile(row.source);
    if (file.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const DecodeResult decoded = decodeState(file);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->format.displayName(), row.format);
    EXPECT_EQ(decoded.state->memoryOffset, row.memoryAt);
    EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
    EXPECT_EQ(decoded.state->memory()[0x200], 0x11);
    EXPECT_EQ(decoded.state->memory()[0x201], 0x61);
}

TEST_P(MesenSSamples, SaveChangesOnlyTheEditedBytes)
{
    const SampleRow& row = GetParam();
    const Bytes before = sampleFile(row.source);
    if (before.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("gold", "-5")};
    test::expectASaveChangesOnlyTheEdits(before, row.memoryAt, request);
}

INSTANTIATE_TEST_SUITE_P(Rows, MesenSSamples, testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Limits and damage, on the real bare data.

constexpr std::size_t kLastBlockEnd = 0x41271; // where the core's zero padding begins
constexpr std::size_t kLastBlockAt = 0x30F6B;

struct DamageRow {
    const char* name;
    std::size_t cutAt;      ///< the data is cut to this length; 0 keeps it whole
    std::size_t patchAt;    ///< where `patch` is written
    std::string_view patch; ///< empty for none
    const char* refusal;    ///< a part of the refusal's text; nullptr: read
};

const DamageRow kDamageRows[] = {
    {"whole", 0, 0, {}, nullptr},
    // Without the core's padding, as a front end that trims it would keep it.
    {"ends_with_the_last_block", kLastBlockEnd, 0, {}, nullptr},
    {"last_block_one_byte_short", kLastBlockEnd - 1, 0, {}, "runs past the end"},
    // It takes the first byte of the padding, a zero.
    {"last_block_one_byte_longer", 0, kLastBlockAt, "\x03\x03\x01\x00"sv, nullptr},
    {"last_block_past_the_end", 0, kLastBlockAt, "\xFF\xFF\xFF\x00"sv, "runs past the end"},
    {"ends_inside_a_block_length", kLastBlockEnd + 2, kLastBlockEnd, "\x01\x00"sv, "ends inside a block's length"},
    {"something_after_the_padding", 0, 0x82000, "\x01"sv, "more after its last block"},
    {"memory_block_one_byte_longer", 0, kMemoryBlockAt, "\x23\x00\x02\x00"sv, "does not hold the work RAM"},
    {"memory_array_of_another_length", 0, kMemoryBlockAt + 4 + 18, "\x00\x00\x01\x00"sv, "does not hold the work RAM"},
    {"longest_rom_name", 0, 0, {}, nullptr}, // built below: 4096 bytes
    {"rom_name_past_the_longest", 0, kNameLengthAt, "\x01\x10\x00\x00"sv, "ROM name's length (4097)"},
    {"rom_name_past_the_end", 0, kNameLengthAt, "\xFF\xFF\xFF\x00"sv, "ROM name's length"},
    {"game_boy", 0, 51, "\x01"sv, "Game Boy game"},
    {"damaged_game_boy_flag", 0, 51, "\x02"sv, "Game Boy flag is damaged"},
    {"header_cut_short", 50, 0, {}, "cut short inside its header"},
    {"no_blocks", kNameAt + 12, 0, {}, "without its memory block"},
};

class MesenSDamage : public testing::TestWithParam<DamageRow> {};

TEST_P(MesenSDamage, IsReadOrRefusedWithItsReason)
{
    const DamageRow& row = GetParam();
    Bytes data = sharedState(kBare);
    if (data.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    if (std::string_view(row.name) == "longest_rom_name")
        data = renamed(data, std::string(4096, 'n'));
    std::copy(row.patch.begin(), row.patch.end(), data.begin() + static_cast<std::ptrdiff_t>(row.patchAt));
    if (row.cutAt != 0)
        data.resize(row.cutAt);
    const DecodeResult decoded = decodeState(data);
    if (row.refusal == nullptr) {
        EXPECT_TRUE(decoded.ok()) << decoded.refusal;
        return;
    }
    ASSERT_FALSE(decoded.ok()) << "read as " << decoded.state->format.displayName();
    EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
}

INSTANTIATE_TEST_SUITE_P(Rows, MesenSDamage, testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Mesen 2 writes "MSS" too, with its own format version: not read as Mesen-S.
TEST(MesenSFormat, AnotherFormatVersionIsNotMesenS)
{
    Bytes data = sharedState(kBare);
    if (data.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    data[7] = 4;
    const DecodeResult decoded = decodeState(data);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.refusal.find("Mesen"), std::string::npos) << decoded.refusal;
}

} // namespace
} // namespace quelmar
