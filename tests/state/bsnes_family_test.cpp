// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The bsnes family's blobs that begin with "BST1" besides bsnes-mercury's:
// bsnes 115 (bare, in RetroArch's container, rzip) and ares 126. The real
// files come from the shared set beside the project; the limit rows are
// built from them, because only a blob's length says how much cartridge RAM
// lies ahead of the game memory.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quelmar {
namespace {

using fixture::readBytes;
using fixture::writeBytes;
using test::decompressed;
using test::sharedState;
using test::TempDir;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kBsnesBare = "bsnes/bsnes115_rom_echo.bin";
constexpr const char* kBsnesBareRam = "bsnes/bsnes115_rom_sram8k.bin";
constexpr const char* kBsnesRetroArch = "bsnes/ra114_bsnes115_rom_echo.state";
constexpr const char* kBsnesRetroArchRzip = "bsnes/ra114_bsnes115_rom_echo.rzip.state";
constexpr const char* kAres = "ares/ares126_rom_echo.bs1";

struct SampleRow {
    const char* name;
    const char* file;
    const char* format;    ///< as show prints it
    std::int64_t memoryAt; ///< in the decompressed data, from the shared set's README
    bool echo;             ///< written with the echo ROM, which copies $1DC3 and $4C01 to $0200 and $0201
};

const SampleRow kSamples[] = {
    {"bsnes_core_data", kBsnesBare, "retroarch+bsnes", 0x284, true},
    {"bsnes_core_data_cartridge_ram", kBsnesBareRam, "retroarch+bsnes", 0x2284, false},
    {"bsnes_retroarch", kBsnesRetroArch, "retroarch+bsnes", 0x10 + 0x284, true},
    {"bsnes_retroarch_rzip", kBsnesRetroArchRzip, "retroarch+bsnes (rzip)", 0x10 + 0x284, true},
    {"ares", kAres, "ares", 0x28B, true},
};

Bytes sampleOrSkip(const char* file)
{
    return sharedState(file);
}

SaveRequest someEdits()
{
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("char2.power", "54321"), test::edit("gold", "-5"),
                     test::edit("enemy3.hp", "7")};
    request.fillItemStorage = true;
    return request;
}

class BsnesFamilySamples : public testing::TestWithParam<SampleRow> {};

TEST_P(BsnesFamilySamples, AreRecognisedAndHoldTheRomsPattern)
{
    const SampleRow& row = GetParam();
    const Bytes bytes = sampleOrSkip(row.file);
    if (bytes.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const DecodeResult decoded = decodeState(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->format.displayName(), row.format);
    EXPECT_EQ(decoded.state->memoryOffset, row.memoryAt);
    EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
    if (row.echo) {
        EXPECT_EQ(decoded.state->memory()[0x200], 0x11);
        EXPECT_EQ(decoded.state->memory()[0x201], 0x61);
    }
}

TEST_P(BsnesFamilySamples, SaveChangesOnlyTheEditedBytes)
{
    const SampleRow& row = GetParam();
    const Bytes before = sampleOrSkip(row.file);
    if (before.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    test::expectASaveChangesOnlyTheEdits(before, row.memoryAt, someEdits(), row.format);
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesFamilySamples, testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// RetroArch's container and its rzip wrapper change nothing in the core's
// data: the same edit of the bare blob and of the blob inside them leaves the
// same blob, which is what the core gets. The containers are RetroArch's own
// around the bare blob (the same length as the one it held), and an rzip
// copy in the chunk size RetroArch wrote.
TEST(BsnesFamilyContainers, AnEditInRetroArchsContainerLeavesTheSameCoreDataAsABareEdit)
{
    const Bytes bare = sampleOrSkip(kBsnesBare);
    Bytes plain = sampleOrSkip(kBsnesRetroArch);
    const Bytes realRzip = sampleOrSkip(kBsnesRetroArchRzip);
    if (bare.empty() || plain.empty() || realRzip.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    std::copy(bare.begin(), bare.end(), plain.begin() + 16);
    const std::uint32_t chunkSize = realRzip[8] | realRzip[9] << 8 | realRzip[10] << 16 | realRzip[11] << 24;
    const Bytes rzip = test::rzipped(plain, chunkSize);
    TempDir dir;
    const auto edited = [&](const char* name, const Bytes& bytes) {
        const std::string path = dir.path(name);
        writeBytes(path, bytes);
        const SaveResult saved = saveState(path, someEdits());
        EXPECT_TRUE(saved.ok()) << name << ": " << (saved.error ? saved.error->reason : "refused");
        return decompressed(readBytes(path));
    };
    const Bytes editedBare = edited("bare.bin", bare);
    ASSERT_NE(editedBare, bare);
    const auto coreData = [&](const Bytes& container) {
        // "RASTATE", version, "MEM ", its length, then the blob.
        return Bytes(container.begin() + 16, container.begin() + 16 + static_cast<std::ptrdiff_t>(bare.size()));
    };
    EXPECT_EQ(coreData(edited("plain.state", plain)), editedBare);
    EXPECT_EQ(coreData(edited("rzip.state", rzip)), editedBare);
}

// ---------------------------------------------------------------------------
// Limits and damage, on blobs built from the real ones.

enum class Family : std::uint8_t { Bsnes, Ares, Mercury };

constexpr std::int64_t kBsnesFastLength = 282231;
constexpr std::int64_t kBsnesAccurateLength = 287612;
constexpr std::int64_t kAresLength = 265948;
constexpr std::int64_t kMercuryPerformanceLength = 320941;
constexpr std::int64_t kMercuryMemoryAt = 600 + 10315;
constexpr const char* kMercuryCoreData = "retroarch/bsnes-mercury-performance_rom.core-data.state";
// The size field as the sample has it (ares has none).
constexpr std::int64_t kKeepSizeField = std::numeric_limits<std::int64_t>::min();

struct Patch {
    std::size_t at = 0;
    std::string_view bytes; ///< written at `at`; empty for none
};

struct LimitRow {
    const char* name;
    Family family;
    std::int64_t length;           ///< of the blob built
    Patch patch;                   ///< applied after the length is set
    std::int64_t sizeFieldDelta;   ///< bsnes: the size field is the length plus this
    std::int64_t memoryAt;         ///< -1: refused
    const char* refusal;           ///< a part of the refusal's text
};

using namespace std::string_view_literals;
constexpr Patch kNoPatch{};
constexpr Patch kAccuratePpu{0x219, "\x00"sv};

const LimitRow kLimitRows[] = {
    // bsnes 115: the cartridge RAM is what the length holds beyond a cartridge without it.
    {"bsnes_no_ram", Family::Bsnes, kBsnesFastLength, kNoPatch, 0, 0x284, ""},
    {"bsnes_smallest_ram", Family::Bsnes, kBsnesFastLength + 1024, kNoPatch, 0, 0x284 + 1024, ""},
    {"bsnes_ram_under_smallest", Family::Bsnes, kBsnesFastLength + 512, kNoPatch, 0, -1, "fits no cartridge's RAM"},
    {"bsnes_ram_not_a_power_of_two", Family::Bsnes, kBsnesFastLength + 3072, kNoPatch, 0, -1, "fits no cartridge's RAM"},
    {"bsnes_largest_ram", Family::Bsnes, kBsnesFastLength + 128 * 1024, kNoPatch, 0, 0x284 + 128 * 1024, ""},
    {"bsnes_ram_past_largest", Family::Bsnes, kBsnesFastLength + 256 * 1024, kNoPatch, 0, -1, "fits no cartridge's RAM"},
    {"bsnes_one_byte_short", Family::Bsnes, kBsnesFastLength - 1, kNoPatch, 0, -1, "fits no cartridge's RAM"},
    {"bsnes_accurate_ppu", Family::Bsnes, kBsnesAccurateLength, kAccuratePpu, 0, 0x284, ""},
    {"bsnes_accurate_ppu_ram", Family::Bsnes, kBsnesAccurateLength + 8192, kAccuratePpu, 0, 0x2284, ""},
    {"bsnes_accurate_ppu_fast_length", Family::Bsnes, kBsnesFastLength, kAccuratePpu, 0, -1, "accurate PPU"},
    {"bsnes_size_field_one_more", Family::Bsnes, kBsnesFastLength, kNoPatch, 1, -1, "gives its length as 282232"},
    {"bsnes_size_field_one_less", Family::Bsnes, kBsnesFastLength, kNoPatch, -1, -1, "gives its length as 282230"},
    {"bsnes_unsynchronized", Family::Bsnes, kBsnesFastLength, {0x218, "\x00"sv}, 0, -1, "unsynchronized"},
    {"bsnes_damaged_flag", Family::Bsnes, kBsnesFastLength, {0x219, "\x02"sv}, 0, -1, "flags are damaged"},
    {"bsnes_other_version", Family::Bsnes, kBsnesFastLength, {8, "116.0"sv}, 0, -1,
     "a bsnes state of serializer version 116.0; this editor knows 115.1 (bsnes 115)"},
    {"bsnes_header_cut_short", Family::Bsnes, 0x219, kNoPatch, 0, -1, "cut short inside its header"},
    // ares 126: no size field, the file's length alone.
    {"ares_no_ram", Family::Ares, kAresLength, kNoPatch, kKeepSizeField, 0x28B, ""},
    {"ares_ram", Family::Ares, kAresLength + 8192, kNoPatch, kKeepSizeField, 0x228B, ""},
    {"ares_largest_ram", Family::Ares, kAresLength + 128 * 1024, kNoPatch, kKeepSizeField, 0x28B + 128 * 1024, ""},
    {"ares_ram_past_largest", Family::Ares, kAresLength + 256 * 1024, kNoPatch, kKeepSizeField, -1,
     "fits no cartridge's RAM"},
    {"ares_one_byte_short", Family::Ares, kAresLength - 1, kNoPatch, kKeepSizeField, -1, "fits no cartridge's RAM"},
    {"ares_one_byte_long", Family::Ares, kAresLength + 1, kNoPatch, kKeepSizeField, -1, "fits no cartridge's RAM"},
    {"ares_other_version", Family::Ares, kAresLength, {5, "127"sv}, kKeepSizeField, -1,
     "an ares state of serializer version 127; this editor knows 125 (ares 126)"},
    {"ares_other_ppu", Family::Ares, kAresLength, {0x215, "\x00"sv}, kKeepSizeField, -1, "other PPU setting"},
    {"ares_unsynchronized", Family::Ares, kAresLength, {4, "\x00"sv}, kKeepSizeField, -1, "unsynchronized"},
    {"ares_header_cut_short", Family::Ares, 0x215, kNoPatch, kKeepSizeField, -1, "cut short inside its header"},
    // bsnes-mercury (the performance core's bare data): the same cartridge RAM sizes.
    {"mercury_smallest_ram", Family::Mercury, kMercuryPerformanceLength + 1024, kNoPatch, kKeepSizeField,
     kMercuryMemoryAt + 1024, ""},
    {"mercury_ram_under_smallest", Family::Mercury, kMercuryPerformanceLength + 512, kNoPatch, kKeepSizeField, -1,
     "fits no cartridge's RAM"},
    {"mercury_largest_ram", Family::Mercury, kMercuryPerformanceLength + 128 * 1024, kNoPatch, kKeepSizeField,
     kMercuryMemoryAt + 128 * 1024, ""},
    {"mercury_ram_past_largest", Family::Mercury, kMercuryPerformanceLength + 256 * 1024, kNoPatch, kKeepSizeField,
     -1, "fits no cartridge's RAM"},
    {"mercury_other_version", Family::Mercury, kMercuryPerformanceLength, {4, "\x1C"sv}, kKeepSizeField, -1,
     "a bsnes state of serializer version 28; this editor knows bsnes-mercury's version 27"},
    // Version fields of other generations, named rather than read as these.
    {"bsnes_version_before_107", Family::Bsnes, 600, {4, "106\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv},
     kKeepSizeField, -1, "serializer version 106, an older layout"},
    {"unreadable_version_field", Family::Bsnes, 600, {4, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv},
     kKeepSizeField, -1, "whose version field this editor cannot read"},
};

Bytes builtBlob(const LimitRow& row, const Bytes& sample)
{
    Bytes blob = sample;
    blob.resize(static_cast<std::size_t>(row.length), 0x00);
    std::copy(row.patch.bytes.begin(), row.patch.bytes.end(), blob.begin() + static_cast<std::ptrdiff_t>(row.patch.at));
    if (row.sizeFieldDelta != kKeepSizeField) {
        const auto size = static_cast<std::uint32_t>(row.length + row.sizeFieldDelta);
        for (int i = 0; i < 4; ++i)
            blob[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return blob;
}

class BsnesFamilyLimits : public testing::TestWithParam<LimitRow> {};

TEST_P(BsnesFamilyLimits, FindTheGameMemoryOrSayWhy)
{
    const LimitRow& row = GetParam();
    const Bytes sample = row.family == Family::Mercury ? test::realState(kMercuryCoreData)
                                                       : sampleOrSkip(row.family == Family::Bsnes ? kBsnesBare : kAres);
    if (sample.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const DecodeResult decoded = decodeState(builtBlob(row, sample));
    if (row.memoryAt < 0) {
        ASSERT_FALSE(decoded.ok()) << "read as " << decoded.state->format.displayName();
        EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
    } else {
        ASSERT_TRUE(decoded.ok()) << decoded.refusal;
        EXPECT_EQ(decoded.state->memoryOffset, row.memoryAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesFamilyLimits, testing::ValuesIn(kLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

// RetroArch hands the core the MEM block, whose length the blob's size field
// must equal: a block one byte shorter is a damaged container.
TEST(BsnesFamilyContainers, RefuseAMemBlockShorterThanTheBlob)
{
    Bytes state = sampleOrSkip(kBsnesRetroArch);
    if (state.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    state[12] = static_cast<std::uint8_t>(state[12] - 1);
    const DecodeResult decoded = decodeState(state);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.refusal.find("a bsnes 115 state whose header gives its length as 282231 bytes, but it holds "
                                   "282230"),
              std::string::npos)
        << decoded.refusal;
}

} // namespace
} // namespace quelmar
