// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snes9x, which Debian does not package: its libretro core built natively
// from its public source (the shared emulator set), driven through our own
// libretro front end. The core's serialized state is the bare freeze that
// standalone Snes9x reads and that RetroArch wraps in its container (the
// RetroArch rows are in retroarch_test.cpp).
#include "cross_check.h"
#include "emulator_paths.h"
#include "libretro_front_end.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace quelmar::emu;


struct RomRow {
    const char* name;
    unsigned sramKib;
};

const RomRow kRomRows[] = {
    {"freeze", 0},
    {"freeze_sram8k", 8},
};

class Snes9x : public testing::TestWithParam<RomRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missingSharedCore(m_core); !why.empty())
            GTEST_SKIP() << why;
        writeTestRom(m_rom, TestRomOptions{GetParam().sramKib});
    }

    // Runs the front end on the core and the test ROM; `what` names the run's log files.
    ProcessResult frontEnd(const std::string& what, std::vector<std::string> options)
    {
        return runFrontEnd(m_core, m_rom, options, m_folder.file(what));
    }

    // A freeze of the ROM after a few frames, and work RAM as the core shows it then.
    void makeState()
    {
        const ProcessResult run = frontEnd("make", {"--frames=3", "--save=" + m_state, "--wram=" + m_wram});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        ASSERT_EQ(patternProblems(readBytes(m_wram)), "") << "the ROM did not run as it should";
    }

    // Work RAM after the core loads `state` into memory it scribbled over first.
    Bytes loadIntoFreshCore(const std::string& state)
    {
        const std::string loaded = m_folder.file("loaded.wram");
        const ProcessResult run = frontEnd("load", {"--fill-before-load=0xA5", "--load=" + state,
                                                    "--frames-after-load=1", "--wram=" + loaded});
        EXPECT_EQ(run.exitStatus, 0) << "the core did not load " << state << ": " << run.err;
        return run.exitStatus == 0 ? readBytes(loaded) : Bytes();
    }

    TempFolder m_folder;
    std::string m_core = sharedLibretroCore("snes9x");
    std::string m_rom = m_folder.file("pattern.sfc");
    std::string m_state = m_folder.file("pattern.frz");
    std::string m_wram = m_folder.file("made.wram");
};

TEST_P(Snes9x, RunsTheRomAndLoadsItsOwnStateInAFreshProcess)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    const Bytes before = readBytes(m_wram);
    const Bytes after = loadIntoFreshCore(m_state);
    const std::vector<std::uint32_t> changed = differingOffsets(before, after);
    EXPECT_TRUE(changed.empty() && after.size() == before.size()) << describeDifferences(before, after, changed);
}

TEST_P(Snes9x, LoadsWhatQuelmarStateWrites)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    const Bytes wram = readBytes(m_wram);
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(m_state, m_folder.file("show")), "snes9x", wram));
    const ProcessResult set = setCrossTestFields(m_state, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    expectOnlyTheEditsChanged(wram, loadIntoFreshCore(m_state));
}

INSTANTIATE_TEST_SUITE_P(Roms, Snes9x, testing::ValuesIn(kRomRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
