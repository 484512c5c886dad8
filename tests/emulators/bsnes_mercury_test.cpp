// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bsnes-mercury, each of Debian's three profiles, driven through our own
// libretro front end (libretro-run): the core's bare serialized state, as
// retro_serialize gives it, with and without cartridge RAM in the ROM.
#include "cross_check.h"
#include "emulator_paths.h"
#include "libretro_front_end.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace quelmar::emu;


struct CoreRow {
    const char* name;
    const char* profile;
    unsigned sramKib;
};

const CoreRow kCoreRows[] = {
    {"accuracy", "accuracy", 0},
    {"balanced", "balanced", 0},
    {"performance", "performance", 0},
    {"accuracy_sram8k", "accuracy", 8},
    {"balanced_sram8k", "balanced", 8},
    {"performance_sram8k", "performance", 8},
};

class BsnesMercury : public testing::TestWithParam<CoreRow> {
protected:
    void SetUp() override
    {
        m_core = bsnesMercuryCore(GetParam().profile);
        if (const std::string why = missing(m_core, bsnesMercuryPackage(GetParam().profile)); !why.empty())
            GTEST_SKIP() << why;
        writeTestRom(m_rom, TestRomOptions{GetParam().sramKib});
    }

    // Runs the front end on the core and the test ROM; `what` names the run's log files.
    ProcessResult frontEnd(const std::string& what, std::vector<std::string> options)
    {
        return runFrontEnd(m_core, m_rom, options, m_folder.file(what));
    }

    // A state of the ROM after a few frames, and work RAM as the core shows it then.
    void makeState()
    {
        const ProcessResult run = frontEnd("make", {"--frames=3", "--save=" + m_state, "--wram=" + m_wram});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::string saveRam = "save_ram_size=" + std::to_string(GetParam().sramKib * 1024);
        EXPECT_NE(run.out.find(saveRam), std::string::npos) << "the core does not see the ROM's cartridge RAM: "
                                                           << run.out;
        ASSERT_EQ(patternProblems(readBytes(m_wram)), "") << "the ROM did not run as it should";
    }

    TempFolder m_folder;
    std::string m_core;
    std::string m_rom = m_folder.file("pattern.sfc");
    std::string m_state = m_folder.file("bsnes.state");
    std::string m_wram = m_folder.file("made.wram");
};

TEST_P(BsnesMercury, RunsTheRomAndLoadsItsOwnStateInAFreshProcess)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    // Work RAM is overwritten before the load, so everything it holds after
    // came from the state.
    const std::string loaded = m_folder.file("loaded.wram");
    const ProcessResult run = frontEnd("load", {"--fill-before-load=0xA5", "--load=" + m_state,
                                                "--frames-after-load=3", "--wram=" + loaded});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Bytes before = readBytes(m_wram);
    const Bytes after = readBytes(loaded);
    const std::vector<std::uint32_t> changed = differingOffsets(before, after);
    EXPECT_TRUE(changed.empty()) << describeDifferences(before, after, changed);
}

TEST_P(BsnesMercury, LoadsWhatQuelmarStateWrites)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    const Bytes wram = readBytes(m_wram);
    // The core's bare data, as RetroArch wrote its states before it had a container.
    const std::string format = std::string("retroarch+bsnes-mercury-") + GetParam().profile;
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(m_state, m_folder.file("show")), format, wram));

    const ProcessResult set = setCrossTestFields(m_state, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;

    const std::string loaded = m_folder.file("loaded.wram");
    const ProcessResult run = frontEnd("load", {"--fill-before-load=0xA5", "--load=" + m_state,
                                                "--frames-after-load=3", "--wram=" + loaded});
    ASSERT_EQ(run.exitStatus, 0) << "the core did not load the edited state: " << run.err;
    expectOnlyTheEditsChanged(wram, readBytes(loaded));
}

INSTANTIATE_TEST_SUITE_P(Profiles, BsnesMercury, testing::ValuesIn(kCoreRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
