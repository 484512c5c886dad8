// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen-S's libretro core (the shared emulator set), driven through our own
// libretro front end. The core shows its work RAM, so the proof compares
// what a fresh core holds after loading quelmar-state's file with the work
// RAM before the edit: exactly the edited bytes differ. Its state carries
// the ROM's file name, which moves every block after it: the rows give the
// ROM two names of different lengths.
#include "cross_check.h"
#include "emulator_paths.h"
#include "libretro_front_end.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace quelmar::emu;


enum class Container : std::uint8_t { Bare, RetroArch };

struct MesenSRow {
    const char* name;
    const char* romName;
    Container container;
    const char* format; ///< as show prints it
};

const MesenSRow kRows[] = {
    {"core_data", "pattern.sfc", Container::Bare, "mesen-s"},
    {"core_data_longer_rom_name", "a rather longer name of the test cartridge.sfc", Container::Bare, "mesen-s"},
    {"retroarch", "pattern.sfc", Container::RetroArch, "retroarch+mesen-s"},
};

class MesenS : public testing::TestWithParam<MesenSRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missingSharedCore(m_core); !why.empty())
            GTEST_SKIP() << why;
        writeTestRom(m_rom);
    }

    ProcessResult frontEnd(const std::string& what, std::vector<std::string> options)
    {
        return runFrontEnd(m_core, m_rom, options, m_folder.file(what));
    }

    TempFolder m_folder;
    std::string m_core = sharedLibretroCore("mesen-s");
    std::string m_rom = m_folder.file(GetParam().romName);
};

TEST_P(MesenS, LoadsWhatQuelmarStateWrites)
{
    const MesenSRow& row = GetParam();
    const std::string made = m_folder.file("made.bin");
    const std::string madeWram = m_folder.file("made.wram");
    const ProcessResult make = frontEnd("make", {"--frames=3", "--save=" + made, "--wram=" + madeWram});
    ASSERT_EQ(make.exitStatus, 0) << make.err;
    const Bytes wram = readBytes(madeWram);
    ASSERT_EQ(patternProblems(wram), "") << "the ROM did not run as it should";
    const Bytes data = readBytes(made);

    const std::string state = m_folder.file(row.container == Container::Bare ? "edited.bin" : "edited.state");
    writeBytes(state, row.container == Container::Bare ? data : inRetroArchContainer(data));
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(state, m_folder.file("show")), row.format, wram));
    const ProcessResult set = setCrossTestFields(state, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;

    // What RetroArch hands the core is the MEM block's data.
    const Bytes editedData =
        row.container == Container::Bare ? readBytes(state) : coreDataOf(readBytes(state), data.size());
    const std::string loaded = m_folder.file("loaded.bin");
    writeBytes(loaded, editedData);
    const std::string loadedWram = m_folder.file("loaded.wram");
    const ProcessResult run = frontEnd("load", {"--fill-before-load=0xA5", "--load=" + loaded,
                                                "--frames-after-load=1", "--wram=" + loadedWram});
    ASSERT_EQ(run.exitStatus, 0) << "the core did not load the edited state: " << run.err;
    expectOnlyTheEditsChanged(wram, readBytes(loadedWram));
}

INSTANTIATE_TEST_SUITE_P(Rows, MesenS, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
