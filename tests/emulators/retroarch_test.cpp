// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RetroArch itself with the bsnes-mercury core players get by default on
// Debian (balanced): its own state files, plain and compressed, made and
// loaded over its network commands, and its memory read the same way.
#include "cross_check.h"
#include "emulator_paths.h"
#include "retroarch_session.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using namespace quelmar::emu;

constexpr const char* kProfile = "balanced";

struct ContainerRow {
    const char* name;
    bool compressed;
    unsigned sramKib;
    std::string_view magic;
};

const ContainerRow kContainerRows[] = {
    {"plain", false, 0, "RASTATE"},
    {"compressed", true, 0, "#RZIPv"},
    {"plain_sram8k", false, 8, "RASTATE"},
    {"compressed_sram8k", true, 8, "#RZIPv"},
};

class RetroArch : public testing::TestWithParam<ContainerRow> {
protected:
    void SetUp() override
    {
        const std::string core = bsnesMercuryCore(kProfile);
        for (const std::string& why : {missing(kRetroArch, "retroarch"), missing(core, bsnesMercuryPackage(kProfile))}) {
            if (!why.empty())
                GTEST_SKIP() << why;
        }
        // The ROM's name is the session's own: RetroArch's status names it,
        // which tells this session's RetroArch from any other's.
        const std::string rom = m_folder.file("pattern-" + m_folder.tag() + ".sfc");
        writeTestRom(rom, TestRomOptions{GetParam().sramKib});
        const std::string sessionFolder = m_folder.file("retroarch");
        std::filesystem::create_directory(sessionFolder);
        m_session = std::make_unique<RetroArchSession>(sessionFolder,
                                                       RetroArchSession::Options{core, rom, GetParam().compressed});
        m_session->waitUntilPlaying();
    }

    TempFolder m_folder;
    std::unique_ptr<RetroArchSession> m_session;
};

TEST_P(RetroArch, PlaysTheRomReadsItsMemoryAndSavesAState)
{
    const Bytes wram = m_session->readWram();
    EXPECT_EQ(patternProblems(wram), "");
    const Bytes firstRun = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    EXPECT_EQ(m_session->readMemory(0x7E1DC3, firstRun.size()), firstRun);

    const Bytes state = m_session->saveState();
    const ContainerRow& row = GetParam();
    ASSERT_GE(state.size(), row.magic.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(state.data()), row.magic.size()), row.magic);
    m_session->quit();
}

TEST_P(RetroArch, LoadsWhatQuelmarStateWrites)
{
    const Bytes wram = m_session->readWram();
    ASSERT_EQ(patternProblems(wram), "");
    const std::string edited = m_folder.file("edited.state");
    writeBytes(edited, m_session->saveState());

    const std::string format = std::string("retroarch+bsnes-mercury-") + kProfile +
                               (GetParam().compressed ? " (rzip)" : "");
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(edited, m_folder.file("show")), format, wram));
    const ProcessResult set = setCrossTestFields(edited, m_folder.file("set"));
    ASSERT_EQ(set.exitStatus, 0) << set.err;

    // Scribbled on, so that after the load work RAM must hold the file's bytes.
    m_session->writeMemory(0x7E8000, Bytes{0xDE, 0xAD, 0xBE, 0xEF});
    std::filesystem::copy_file(edited, m_session->slotPath(), std::filesystem::copy_options::overwrite_existing);
    m_session->loadState();
    // RetroArch loads in the background: the gold's new bytes, which differ
    // from the pattern's, tell when it is done.
    const std::span<const WramEdit> edits = crossTestEdits();
    const auto gold = std::find_if(edits.begin(), edits.end(),
                                   [](const WramEdit& edit) { return edit.assignment.starts_with("gold="); });
    ASSERT_NE(gold, edits.end());
    m_session->waitForMemory(0x7E0000 + gold->wramOffset, gold->bytes);

    expectOnlyTheEditsChanged(wram, m_session->readWram());
    m_session->quit();
}

INSTANTIATE_TEST_SUITE_P(Containers, RetroArch, testing::ValuesIn(kContainerRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
