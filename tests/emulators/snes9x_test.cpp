// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snes9x, which Debian does not package: its libretro core inside RetroArch,
// both compiled to WebAssembly (npm's @emulatorjs/core-snes9x, fetched by
// the build's emulators.snes9x.fetch_core test), run under node by
// snes9x_run.cjs. RetroArch's state of the core, and the bare Snes9x freeze
// inside it, which standalone Snes9x reads and RetroArch hands to the core
// whole. What the core loaded is read back from the state it saves next.
#include "cross_check.h"
#include "emulator_paths.h"
#include "row_names.h"
#include "snes9x_state.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace quelmar::emu;

constexpr auto kRunTimeout = 90s;

struct FileRow {
    const char* name;
    unsigned sramKib;
    bool bareFreeze; ///< the freeze taken out of RetroArch's container
    const char* format;
};

const FileRow kFileRows[] = {
    {"retroarch", 0, false, "retroarch+snes9x"},
    {"retroarch_sram8k", 8, false, "retroarch+snes9x"},
    {"freeze", 0, true, "snes9x"},
};

class Snes9x : public testing::TestWithParam<FileRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missing(onPath("node"), "nodejs"); !why.empty())
            GTEST_SKIP() << why;
        if (!std::filesystem::exists(std::string(kSnes9xCore) + "/snes9x_libretro.wasm"))
            GTEST_SKIP() << "the Snes9x core was not fetched into " << kSnes9xCore
                         << ": the test emulators.snes9x.fetch_core fetches it with npm and 7zz";
        writeTestRom(m_rom, TestRomOptions{GetParam().sramKib});
    }

    // Runs Snes9x on the test ROM; `what` names the run's log files.
    ProcessResult snes9x(const std::string& what, std::vector<std::string> options)
    {
        std::vector<std::string> argv = {onPath("node"), kSnes9xRun, kSnes9xCore, m_rom};
        argv.insert(argv.end(), options.begin(), options.end());
        ProcessResult run = runProcess(argv, m_folder.file(what), kRunTimeout);
        EXPECT_FALSE(run.timedOut) << "Snes9x " << what << " did not finish in time";
        return run;
    }

    // The state Snes9x saved after a few frames (the bare freeze in it, for
    // that row), and the work RAM it holds.
    void makeState()
    {
        const std::string saved = m_folder.file("retroarch.state");
        const ProcessResult run = snes9x("make", {"--frames=2", "--save=" + saved});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        Bytes state = readBytes(saved);
        if (GetParam().bareFreeze)
            state = snes9xFreeze(state);
        writeBytes(m_state, state);
        m_wram = snes9xWram(state);
        ASSERT_EQ(patternProblems(m_wram), "") << "the ROM did not run as it should";
    }

    // Loads `file` into Snes9x and returns the work RAM of the state it saves next.
    Bytes loadAndSaveAgain(const std::string& file)
    {
        const std::string saved = m_folder.file("after.state");
        const ProcessResult run = snes9x("load", {"--frames=1", "--load=" + file, "--save=" + saved});
        EXPECT_EQ(run.exitStatus, 0) << "Snes9x did not load " << file << ": " << run.err;
        return run.exitStatus == 0 ? snes9xWram(readBytes(saved)) : Bytes();
    }

    TempFolder m_folder;
    std::string m_rom = m_folder.file("pattern.sfc");
    std::string m_state = m_folder.file("made.state");
    Bytes m_wram;
};

TEST_P(Snes9x, RunsTheRomAndLoadsItsOwnState)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    // Snes9x fills work RAM with the same byte at every power-on: a mark
    // where the ROM keeps nothing tells a loaded state from a fresh start.
    Bytes marked = readBytes(m_state);
    const Bytes mark = {0xDE, 0xAD, 0xBE, 0xEF};
    std::copy(mark.begin(), mark.end(), marked.begin() + static_cast<std::ptrdiff_t>(snes9xWramOffset(marked) + 0x8000));
    writeBytes(m_state, marked);

    const Bytes after = loadAndSaveAgain(m_state);
    Bytes expected = m_wram;
    std::copy(mark.begin(), mark.end(), expected.begin() + 0x8000);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty() && after.size() == expected.size()) << describeDifferences(expected, after, wrong);
}

TEST_P(Snes9x, LoadsWhatQuelmarStateWrites)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    ASSERT_NO_FATAL_FAILURE(
        expectShownFieldsMatchWram(showFields(m_state, m_folder.file("show")), GetParam().format, m_wram));
    const ProcessResult set = setCrossTestFields(m_state, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    expectOnlyTheEditsChanged(m_wram, loadAndSaveAgain(m_state));
}

INSTANTIATE_TEST_SUITE_P(Files, Snes9x, testing::ValuesIn(kFileRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
