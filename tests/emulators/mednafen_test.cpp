// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// mednafen, both of its console modules: snes_faust (its own emulator) and
// snes (built on bsnes). mednafen has no command to read its memory, so what
// it loaded is read back from the state it writes next.
#include "cross_check.h"
#include "emulator_paths.h"
#include "mednafen_run.h"
#include "mednafen_state.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace quelmar::emu;

struct ModuleRow {
    const char* name;
    const char* module;
    unsigned sramKib;
};

const ModuleRow kModuleRows[] = {
    {"snes_faust", "snes_faust", 0},
    {"snes_faust_sram8k", "snes_faust", 8},
    {"snes", "snes", 0},
    {"snes_sram8k", "snes", 8},
};

class Mednafen : public testing::TestWithParam<ModuleRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missing(kMednafen, "mednafen"); !why.empty())
            GTEST_SKIP() << why;
        writeTestRom(m_run.rom, TestRomOptions{GetParam().sramKib});
    }

    // The state mednafen left after playing the ROM from power-on.
    void makeState()
    {
        m_state = runMednafen(m_run);
        m_wram = mednafenWram(readBytes(m_state));
        ASSERT_EQ(patternProblems(m_wram), "") << "the ROM did not run as it should";
    }

    TempFolder m_folder;
    MednafenRun m_run{m_folder.file("pattern.sfc"), GetParam().module, m_folder.path()};
    std::string m_state;
    Bytes m_wram;
};

TEST_P(Mednafen, RunsTheRomAndLoadsItsOwnState)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    // Marked where the ROM keeps nothing, and stored uncompressed, which
    // mednafen reads as well: the next run must start from this file.
    Bytes data = mednafenStateData(readBytes(m_state));
    const std::size_t wram = mednafenWramOffset(data);
    const Bytes mark = {0xDE, 0xAD, 0xBE, 0xEF};
    std::copy(mark.begin(), mark.end(), data.begin() + static_cast<std::ptrdiff_t>(wram + 0x8000));
    writeBytes(m_state, data);

    const Bytes after = mednafenWram(readBytes(runMednafen(m_run)));
    Bytes expected = m_wram;
    std::copy(mark.begin(), mark.end(), expected.begin() + 0x8000);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << describeDifferences(expected, after, wrong);
}

TEST_P(Mednafen, LoadsWhatQuelmarStateWrites)
{
    ASSERT_NO_FATAL_FAILURE(makeState());
    // A name of its own while quelmar-state works on it: mednafen's state
    // folder holds the copy it loads next.
    const std::string edited = m_folder.file("edited.mc0");
    std::filesystem::copy_file(m_state, edited);
    const std::string format = std::string("mednafen+") + GetParam().module + " (gzip)";
    ASSERT_NO_FATAL_FAILURE(
        expectShownFieldsMatchWram(showFields(edited, m_folder.file("show")), format, m_wram));
    const ProcessResult set = setCrossTestFields(edited, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;

    std::filesystem::copy_file(edited, m_state, std::filesystem::copy_options::overwrite_existing);
    expectOnlyTheEditsChanged(m_wram, mednafenWram(readBytes(runMednafen(m_run))));
}

INSTANTIATE_TEST_SUITE_P(Modules, Mednafen, testing::ValuesIn(kModuleRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
