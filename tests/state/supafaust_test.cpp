// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Beetle Supafaust's core data: bare, in RetroArch's container and in its
// rzip wrapper. Only RetroArch's file is in the shared set as the core wrote
// it; the bare data is its MEM block, which is what the core hands RetroArch
// and what older front ends wrote as it is. The damaged rows are cut and
// patched from the real data, since the layout has no lengths to falsify:
// only the sections' names and markers, and the fixed length of section
// SNES, tell where the game memory is.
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

constexpr const char* kRetroArch = "supafaust/ra114_supafaust_rom_echo.state";
// RetroArch's header ("RASTATE", version, "MEM ", its length) ahead of the core's data.
constexpr std::size_t kMemData = 16;
constexpr std::int64_t kMemoryAt = 0x60; // in the core's data
constexpr std::size_t kCpuSection = 0x2006B;
constexpr std::uint32_t kRzipChunk = 128 * 1024;

enum class Wrap : std::uint8_t { Bare, RetroArch, RetroArchRzip, BareRzip };

Bytes coreDataOf(const Bytes& retroArch)
{
    const std::size_t length = retroArch[12] | retroArch[13] << 8 | retroArch[14] << 16 | retroArch[15] << 24;
    return {retroArch.begin() + kMemData, retroArch.begin() + static_cast<std::ptrdiff_t>(kMemData + length)};
}

// The core's data in the container asked for, RetroArch's own header and END
// block around it.
Bytes wrapped(const Bytes& core, Wrap wrap)
{
    if (wrap == Wrap::Bare)
        return core;
    if (wrap == Wrap::BareRzip)
        return test::rzipped(core, kRzipChunk);
    Bytes state = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1, 'M', 'E', 'M', ' '};
    for (int i = 0; i < 4; ++i)
        state.push_back(static_cast<std::uint8_t>(core.size() >> (8 * i)));
    state.insert(state.end(), core.begin(), core.end());
    state.resize(kMemData + (core.size() + 7) / 8 * 8, 0);
    state.insert(state.end(), {'E', 'N', 'D', ' ', 0, 0, 0, 0});
    return wrap == Wrap::RetroArch ? state : test::rzipped(state, kRzipChunk);
}

struct SampleRow {
    const char* name;
    Wrap wrap;
    const char* format;    ///< as show prints it
    std::int64_t memoryAt; ///< in the decompressed data
};

const SampleRow kSamples[] = {
    {"core_data", Wrap::Bare, "supafaust", kMemoryAt},
    {"core_data_rzip", Wrap::BareRzip, "retroarch+supafaust (rzip)", kMemoryAt},
    {"retroarch", Wrap::RetroArch, "retroarch+supafaust", kMemData + kMemoryAt},
    {"retroarch_rzip", Wrap::RetroArchRzip, "retroarch+supafaust (rzip)", kMemData + kMemoryAt},
};

class SupafaustSamples : public testing::TestWithParam<SampleRow> {};

TEST_P(SupafaustSamples, AreRecognisedAndHoldTheRomsPattern)
{
    const SampleRow& row = GetParam();
    const Bytes real = sharedState(kRetroArch);
    if (real.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const Bytes file = row.wrap == Wrap::RetroArch ? real : wrapped(coreDataOf(real), row.wrap);

    const DecodeResult decoded = decodeState(file);

    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->format.displayName(), row.format);
    EXPECT_EQ(decoded.state->memoryOffset, row.memoryAt);
    EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
    // The echo ROM copies $1DC3 and $4C01 here.
    EXPECT_EQ(decoded.state->memory()[0x200], 0x11);
    EXPECT_EQ(decoded.state->memory()[0x201], 0x61);
}

TEST_P(SupafaustSamples, SaveChangesOnlyTheEditedBytes)
{
    const SampleRow& row = GetParam();
    const Bytes real = sharedState(kRetroArch);
    if (real.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const Bytes before = row.wrap == Wrap::RetroArch ? real : wrapped(coreDataOf(real), row.wrap);
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("gold", "-5")};
    test::expectASaveChangesOnlyTheEdits(before, row.memoryAt, request);
}

INSTANTIATE_TEST_SUITE_P(Rows, SupafaustSamples, testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Damage, on the real core data.

struct DamageRow {
    const char* name;
    std::size_t cutAt;        ///< the data is cut to this length; 0 keeps it whole
    std::size_t patchAt;      ///< where `patch` is written
    std::string_view patch;   ///< empty for none
    std::size_t removeAt;     ///< where `removed` bytes are taken out
    std::size_t removed;
    const char* refusal;      ///< a part of the refusal's text; nullptr: read; empty: any refusal
};

const DamageRow kDamageRows[] = {
    {"whole", 0, 0, {}, 0, 0, nullptr},
    // Section SNES ends with the data: nothing of it is missing.
    {"ends_after_section_snes", kCpuSection, 0, {}, 0, 0, nullptr},
    {"section_snes_one_byte_short", kCpuSection - 1, 0, {}, 0, 0, "section SNES runs past the end"},
    {"cut_inside_the_game_memory", kMemoryAt + 0x1000, 0, {}, 0, 0, "section SNES runs past the end"},
    // No longer Supafaust's data at all: what is refused is the file as a whole.
    {"cut_inside_the_first_header", 20, 0, {}, 0, 0, ""},
    // The game memory is not all there: the next section begins too early.
    {"game_memory_one_byte_short", 0, 0, {}, kMemoryAt + 0x100, 1, "does not hold the game memory"},
    {"no_section_snes", 0, 0x2C, "SNEZ"sv, 0, 0, "without section SNES"},
    {"damaged_marker_after_snes", 0, kCpuSection + 32, "\x00"sv, 0, 0, "does not hold the game memory"},
    {"damaged_first_marker", 0, 32, "\x00"sv, 0, 0, ""},
    {"damaged_marker_before_snes", 0, 0x2C + 32, "\x00"sv, 0, 0, "without section SNES"},
    {"name_with_a_control_character", 0, 0x2C + 1, "\x01"sv, 0, 0, "without section SNES"},
};

Bytes damaged(const DamageRow& row, Bytes data)
{
    if (row.cutAt != 0)
        data.resize(row.cutAt);
    std::copy(row.patch.begin(), row.patch.end(), data.begin() + static_cast<std::ptrdiff_t>(row.patchAt));
    data.erase(data.begin() + static_cast<std::ptrdiff_t>(row.removeAt),
               data.begin() + static_cast<std::ptrdiff_t>(row.removeAt + row.removed));
    return data;
}

class SupafaustDamage : public testing::TestWithParam<DamageRow> {};

TEST_P(SupafaustDamage, IsRefusedWithItsReasonBareAndInRetroArch)
{
    const DamageRow& row = GetParam();
    const Bytes real = sharedState(kRetroArch);
    if (real.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const Bytes data = damaged(row, coreDataOf(real));
    for (const Wrap wrap : {Wrap::Bare, Wrap::RetroArch}) {
        const DecodeResult decoded = decodeState(wrapped(data, wrap));
        if (row.refusal == nullptr) {
            EXPECT_TRUE(decoded.ok()) << decoded.refusal;
            continue;
        }
        ASSERT_FALSE(decoded.ok()) << "read as " << decoded.state->format.displayName();
        EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SupafaustDamage, testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
