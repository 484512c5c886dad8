// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Beetle Supafaust's libretro core (the shared emulator set), driven through
// our own libretro front end. The core shows a front end no memory, and it
// answers "loaded" even for data whose section markers are off, changing
// nothing then; so what it really loaded is seen through the echo ROM, whose
// program keeps copying WRAM $1DC3 to $0200 and $4C01 to $0201. After
// loading an edited state and running, the core's next state holds the
// edited $4C01 at $0201 too, which only a core that ran on the edited memory
// can write. The game memory is read from the core's states at the place
// the shared set's README gives (0x60, the aligned start of section SNES's
// data), not by quelmar-state.
#include "cross_check.h"
#include "emulator_paths.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace quelmar::emu;

constexpr auto kFrontEndTimeout = 60s;
constexpr auto kToolTimeout = 30s;
constexpr std::size_t kWramAt = 0x60;
// What quelmar-state's --fill-items writes: item 1 to 255, 99 of each.
constexpr std::uint32_t kItemStorage = 0x4C00;
constexpr std::uint8_t kItemQuantity = 99;
constexpr int kItemCount = 255;

enum class Container : std::uint8_t { Bare, RetroArch };

struct SupafaustRow {
    const char* name;
    Container container;
    const char* format; ///< as show prints it
};

const SupafaustRow kRows[] = {
    {"core_data", Container::Bare, "supafaust"},
    {"retroarch", Container::RetroArch, "retroarch+supafaust"},
};

Bytes wramOf(const Bytes& data)
{
    if (data.size() < kWramAt + kWramSize)
        return {};
    return {data.begin() + static_cast<std::ptrdiff_t>(kWramAt),
            data.begin() + static_cast<std::ptrdiff_t>(kWramAt + kWramSize)};
}

class Supafaust : public testing::TestWithParam<SupafaustRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missingSharedCore(m_core); !why.empty())
            GTEST_SKIP() << why;
        if (const std::string why = missingSharedCore(m_rom); !why.empty())
            GTEST_SKIP() << why;
    }

    ProcessResult frontEnd(const std::string& what, std::vector<std::string> options)
    {
        std::vector<std::string> argv = {kLibretroRun, m_core, m_rom};
        argv.insert(argv.end(), options.begin(), options.end());
        ProcessResult run = runProcess(argv, m_folder.file(what), kFrontEndTimeout);
        EXPECT_FALSE(run.timedOut) << "libretro-run " << what << " did not finish in time";
        return run;
    }

    TempFolder m_folder;
    std::string m_core = sharedLibretroCore("mednafen_supafaust");
    std::string m_rom = sharedRom("rom_echo.sfc");
};

TEST_P(Supafaust, LoadsWhatQuelmarStateWrites)
{
    const SupafaustRow& row = GetParam();
    const std::string made = m_folder.file("made.bin");
    const ProcessResult make = frontEnd("make", {"--frames=30", "--save=" + made});
    ASSERT_EQ(make.exitStatus, 0) << make.err;
    const Bytes data = readBytes(made);
    const Bytes before = wramOf(data);
    ASSERT_EQ(patternProblems(before), "") << "the ROM did not run as it should, or its memory is elsewhere";

    // The file quelmar-state edits: the core's data bare, or in RetroArch's container.
    const std::string state = m_folder.file(row.container == Container::Bare ? "edited.bin" : "edited.state");
    writeBytes(state, row.container == Container::Bare ? data : inRetroArchContainer(data));
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(state, m_folder.file("show")), row.format, before));
    std::vector<std::string> set = {kStateTool, "set", state};
    for (const WramEdit& edit : crossTestEdits())
        set.emplace_back(edit.assignment);
    set.insert(set.end(), {"--fill-items", "--no-backup"});
    const ProcessResult edited = runProcess(set, m_folder.file("set"), kToolTimeout);
    ASSERT_EQ(edited.exitStatus, 0) << edited.err;

    // What RetroArch hands the core is the MEM block's data.
    const std::string loaded = m_folder.file("loaded.bin");
    const Bytes editedData =
        row.container == Container::Bare ? readBytes(state) : coreDataOf(readBytes(state), data.size());
    ASSERT_EQ(editedData.size(), data.size());
    writeBytes(loaded, editedData);
    const std::string resaved = m_folder.file("resaved.bin");
    const ProcessResult run = frontEnd("load", {"--load=" + loaded, "--frames-after-load=10", "--save=" + resaved});
    ASSERT_EQ(run.exitStatus, 0) << "the core did not load the edited state: " << run.err;

    Bytes expected = withCrossTestEdits(before);
    for (int item = 0; item < kItemCount; ++item) {
        expected[kItemStorage + 2 * item] = static_cast<std::uint8_t>(item + 1);
        expected[kItemStorage + 2 * item + 1] = kItemQuantity;
    }
    expected[0x200] = expected[0x1DC3];
    expected[0x201] = expected[0x4C01];
    const Bytes after = wramOf(readBytes(resaved));
    ASSERT_EQ(after.size(), kWramSize);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited state's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
    EXPECT_EQ(before[0x201], 0x61) << "the ROM did not echo $4C01 before the edit";
    EXPECT_EQ(after[0x201], kItemQuantity) << "the core's program did not see the edited $4C01";
}

INSTANTIATE_TEST_SUITE_P(Rows, Supafaust, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
