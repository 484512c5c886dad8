// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen 2's emulation core (the shared emulator set), driven headless by
// mesen2-run. It writes a .mss of the echo ROM, quelmar-state edits it, the
// core loads the edited file and runs until its program has copied the
// edited $4C01 to $0201, and saves again: that save, read with the editor's
// own reader, must hold the work RAM from before the edit with exactly the
// edited bytes and their echo changed. The state carries the ROM's file
// name, which moves the body: the rows give the ROM two names.
#include "cross_check.h"
#include "emulator_paths.h"
#include "test_rom.h"
#include "wram_checks.h"

#include "state/formats/load_state.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace quelmar::emu;

constexpr auto kRunTimeout = 60s;
constexpr auto kToolTimeout = 30s;
// What quelmar-state's --fill-items writes: item 1 to 255, 99 of each.

struct Mesen2Row {
    const char* name;
    const char* romName;
};

const Mesen2Row kRows[] = {
    {"echo_rom", "rom_echo.sfc"},
    {"longer_rom_name", "a rather longer name of the echo test cartridge.sfc"},
};

class Mesen2 : public testing::TestWithParam<Mesen2Row> {
protected:
    void SetUp() override
    {
        if (const std::string why = missingSharedCore(m_core); !why.empty())
            GTEST_SKIP() << why;
        const std::string shared = sharedRom("rom_echo.sfc");
        if (!std::filesystem::exists(shared))
            GTEST_SKIP() << shared << " is not there: the test needs the shared states beside the project";
        writeBytes(m_rom, readBytes(shared));
        std::filesystem::create_directories(m_home);
    }

    // Runs the core with a home folder of the test's own; `until` is what
    // the save it keeps must hold (OFFSET:BYTE,...).
    ProcessResult drive(const std::string& what, std::vector<std::string> options)
    {
        std::vector<std::string> argv = {kMesen2Run, m_core, m_rom, m_home};
        argv.insert(argv.end(), options.begin(), options.end());
        // The emulator's own leaks at exit, in a sanitizer build, are not ours.
        ProcessResult run =
            runProcess(argv, m_folder.file(what), kRunTimeout, environmentWith({"ASAN_OPTIONS=detect_leaks=0"}));
        EXPECT_FALSE(run.timedOut) << "mesen2-run " << what << " did not finish in time";
        return run;
    }

    TempFolder m_folder;
    std::string m_core = std::string(QUELMAR_SHARED_EMULATORS) + "/mesen2/MesenCore.so";
    std::string m_rom = m_folder.file(GetParam().romName);
    std::string m_home = m_folder.file("home");
};

Bytes wramOf(const std::string& path)
{
    const quelmar::GameMemoryResult read = quelmar::readGameMemory(path);
    EXPECT_TRUE(read.ok()) << path << ": " << (read.error ? read.error->reason : "");
    EXPECT_EQ(read.format.displayName(), "mesen2");
    return read.memory;
}

TEST_P(Mesen2, LoadsWhatQuelmarStateWrites)
{
    // Made once the program has stored its pattern and echoed it.
    const std::string made = m_folder.file("made.mss");
    const ProcessResult make =
        drive("make", {"--save=" + made, "--until=0x1DC3:0x11,0x4C01:0x61,0x200:0x11,0x201:0x61"});
    ASSERT_EQ(make.exitStatus, 0) << make.err;
    const Bytes before = wramOf(made);
    ASSERT_EQ(patternProblems(before), "") << "the ROM did not run as it should, or its memory is elsewhere";

    const std::string state = m_folder.file("edited.mss");
    writeBytes(state, readBytes(made));
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(state, m_folder.file("show")), "mesen2", before));
    std::vector<std::string> set = {kStateTool, "set", state};
    for (const WramEdit& edit : crossTestEdits())
        set.emplace_back(edit.assignment);
    set.insert(set.end(), {"--fill-items", "--no-backup"});
    const ProcessResult edited = runProcess(set, m_folder.file("set"), kToolTimeout);
    ASSERT_EQ(edited.exitStatus, 0) << edited.err;

    Bytes expected = withCrossTestEditsAndItems(before);
    // The edited file holds the edits; the echo is the core's to write.
    Bytes inFile = expected;
    inFile[0x200] = before[0x200];
    inFile[0x201] = before[0x201];
    const Bytes editedWram = wramOf(state);
    EXPECT_TRUE(differingOffsets(inFile, editedWram).empty()) << "quelmar-state wrote more or less than the edits";

    const std::string resaved = m_folder.file("resaved.mss");
    const ProcessResult run = drive("load", {"--load=" + state, "--save=" + resaved, "--until=0x201:0x63"});
    ASSERT_EQ(run.exitStatus, 0) << "the core's program never saw the edited $4C01: " << run.err;
    expected = withEcho(std::move(expected));
    const Bytes after = wramOf(resaved);
    ASSERT_EQ(after.size(), kWramSize);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited state's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
    EXPECT_EQ(before[0x201], 0x61) << "the ROM did not echo $4C01 before the edit";
    EXPECT_EQ(after[0x200], 0x11) << "the ROM did not echo $1DC3 after the load";
}

INSTANTIATE_TEST_SUITE_P(Rows, Mesen2, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
