// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bsnes 115's libretro core (the shared emulator set; RetroArch's "bsnes"),
// driven through our own libretro front end. The core shows a front end no
// memory, so what it loaded is seen through the echo ROM, whose program
// keeps copying WRAM $1DC3 to $0200 and $4C01 to $0201: after loading an
// edited state and running, the core's next state holds the edited $4C01 at
// $0201 too, which only a core that ran on the edited memory can write.
// The game memory is read from the core's states at the place the shared
// set's README gives (0x284 plus the cartridge RAM), not by quelmar-state.
#include "cross_check.h"
#include "echo_round_trip.h"
#include "real_states.h"
#include "emulator_paths.h"
#include "libretro_front_end.h"
#include "retroarch_session.h"
#include "row_names.h"
#include "state/formats/state_decoder.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace {

using namespace quelmar::emu;

constexpr auto kToolTimeout = 30s;
constexpr std::size_t kWramAt = 0x284;
// What quelmar-state's --fill-items writes: item 1 to 255, 99 of each.

enum class Container : std::uint8_t { Bare, RetroArch };

struct BsnesRow {
    const char* name;
    const char* rom;        ///< of the shared set
    std::size_t sramBytes;  ///< the ROM's cartridge RAM
    bool echo;              ///< the ROM copies $1DC3 and $4C01 to $0200 and $0201
    Container container;
    const char* format;     ///< as show prints it
    const char* ppu;        ///< the core's bsnes_ppu_fast option: ON, its default, or OFF
};

const BsnesRow kRows[] = {
    {"core_data", "rom_echo.sfc", 0, true, Container::Bare, "retroarch+bsnes", "ON"},
    {"retroarch", "rom_echo.sfc", 0, true, Container::RetroArch, "retroarch+bsnes", "ON"},
    {"core_data_sram8k", "rom_sram8k.sfc", 8192, false, Container::Bare, "retroarch+bsnes", "ON"},
    // The accurate PPU keeps more state after the game memory: another length.
    {"core_data_accurate_ppu", "rom_echo.sfc", 0, true, Container::Bare, "retroarch+bsnes", "OFF"},
    {"core_data_accurate_ppu_sram8k", "rom_sram8k.sfc", 8192, false, Container::Bare, "retroarch+bsnes", "OFF"},
};

class Bsnes115 : public testing::TestWithParam<BsnesRow> {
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
        options.insert(options.begin(), std::string("--core-option=bsnes_ppu_fast:") + GetParam().ppu);
        return runFrontEnd(m_core, m_rom, options, m_folder.file(what));
    }

    [[nodiscard]] Bytes wramOf(const Bytes& blob) const
    {
        const std::size_t at = kWramAt + GetParam().sramBytes;
        if (blob.size() < at + kWramSize)
            return {};
        return {blob.begin() + static_cast<std::ptrdiff_t>(at),
                blob.begin() + static_cast<std::ptrdiff_t>(at + kWramSize)};
    }

    TempFolder m_folder;
    std::string m_core = sharedLibretroCore("bsnes");
    std::string m_rom = sharedRom(GetParam().rom);
};

TEST_P(Bsnes115, LoadsWhatQuelmarStateWrites)
{
    const BsnesRow& row = GetParam();
    const EchoRoundTrip trip{[this](const std::string& what, std::vector<std::string> options) {
                                 return frontEnd(what, std::move(options));
                             },
                             [this](const Bytes& blob) { return wramOf(blob); },
                             row.container == Container::RetroArch, row.format, row.echo};
    const auto tookThePpuOption = [&row](const Bytes& blob) -> std::string {
        constexpr std::size_t kFastPpuFlag = 0x219;
        if (blob.size() <= kFastPpuFlag)
            return "the core's data is too short for its header";
        if (blob[kFastPpuFlag] != (std::string_view(row.ppu) == "ON" ? 1 : 0))
            return "the core did not take the PPU option";
        return {};
    };
    expectCoreLoadsWhatQuelmarStateWrites(trip, m_folder, tookThePpuOption);
}

INSTANTIATE_TEST_SUITE_P(Rows, Bsnes115, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---------------------------------------------------------------------------
// RetroArch itself with this core (Debian's RetroArch knows it by its .info
// file): its own state files, plain and rzip, edited by quelmar-state and
// loaded by RetroArch. It answers nothing to LOAD_STATE and the core shows
// no memory, so the test waits until RetroArch has read the file, then saves
// again until the echo of the edited $4C01 shows in the new state.

namespace {

constexpr std::size_t kRetroArchWramAt = 16 + kWramAt; // "RASTATE", version, "MEM " and its length first

// The game memory of a state RetroArch wrote, plain or rzip; empty when it is
// not whole or not what this test expects.
Bytes retroArchWram(const Bytes& file)
{
    const quelmar::DecodeResult decoded = quelmar::decodeState(file);
    if (!decoded.ok() || decoded.state->bytes.size() < kRetroArchWramAt + kWramSize)
        return {};
    const auto begin = decoded.state->bytes.begin() + static_cast<std::ptrdiff_t>(kRetroArchWramAt);
    return {begin, begin + static_cast<std::ptrdiff_t>(kWramSize)};
}

struct RetroArchRow {
    const char* name;
    bool compressed;
    const char* format;
};

const RetroArchRow kRetroArchRows[] = {
    {"plain", false, "retroarch+bsnes"},
    {"compressed", true, "retroarch+bsnes (rzip)"},
};

class Bsnes115InRetroArch : public testing::TestWithParam<RetroArchRow> {};

TEST_P(Bsnes115InRetroArch, LoadsWhatQuelmarStateWrites)
{
    const RetroArchRow& row = GetParam();
    TempFolder folder;
    const std::string core = sharedLibretroCore("bsnes");
    for (const std::string& why : {missing(kRetroArch, "retroarch"), missingSharedCore(core),
                                   missingSharedCore(sharedRom("rom_echo.sfc"))}) {
        if (!why.empty())
            GTEST_SKIP() << why;
    }
    // The ROM's name is the session's own, as RetroArch's status names it.
    const std::string rom = folder.file("echo-" + folder.tag() + ".sfc");
    writeBytes(rom, readBytes(sharedRom("rom_echo.sfc")));
    const std::string sessionFolder = folder.file("retroarch");
    std::filesystem::create_directory(sessionFolder);
    RetroArchSession session(sessionFolder, RetroArchSession::Options{core, rom, row.compressed});
    session.waitUntilPlaying();

    const Bytes before = retroArchWram(session.saveState());
    ASSERT_EQ(patternProblems(before), "") << "the ROM did not run as it should, or its memory is elsewhere";
    const std::string slot = session.slotPath();
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(slot, folder.file("show")), row.format, before));
    std::vector<std::string> set = {kStateTool, "set", slot};
    for (const WramEdit& edit : crossTestEdits())
        set.emplace_back(edit.assignment);
    set.insert(set.end(), {"--fill-items", "--no-backup"});
    const ProcessResult edited = runProcess(set, folder.file("set"), kToolTimeout);
    ASSERT_EQ(edited.exitStatus, 0) << edited.err;

    session.loadState();
    // RetroArch logs the file's length once it has read it; the slot may be
    // written again from then on.
    ASSERT_TRUE(waitUntil([&] { return session.logTail().find("Loading state") != std::string::npos; },
                          std::chrono::seconds(20)))
        << session.logTail();
    Bytes after;
    ASSERT_TRUE(waitUntil(
        [&] {
            after = retroArchWram(session.saveState());
            return after.size() == kWramSize && after[0x201] == kItemQuantity;
        },
        std::chrono::seconds(20)))
        << "the core's program never saw the edited $4C01\n" << session.logTail();
    session.quit();

    const Bytes expected = withEcho(withCrossTestEditsAndItems(before));
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited state's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
}

INSTANTIATE_TEST_SUITE_P(Containers, Bsnes115InRetroArch, testing::ValuesIn(kRetroArchRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---------------------------------------------------------------------------
// Standalone bsnes's .bsz, the real one of the shared set (its Quick Save
// slot 1 of the echo ROM): quelmar-state edits the slot, unzip takes the
// member out of the archive it wrote, the blob is decoded the way bsnes
// decodes it (not by the editor's core) and the libretro core of the same
// bsnes version loads it and runs: its next state echoes the edited $4C01.

namespace {


TEST(Bsnes115Archive, LoadsTheSlotQuelmarStateWrote)
{
    const std::string core = sharedLibretroCore("bsnes");
    const std::string rom = sharedRom("rom_echo.sfc");
    const std::string sample = std::string(QUELMAR_SHARED_EMULATORS) + "/../states/bsnes/bsnes115_rom_echo.bsz";
    for (const std::string& why : {missingSharedCore(core), missingSharedCore(rom), missingSharedCore(sample),
                                   missing(onPath("unzip"), "unzip")}) {
        if (!why.empty())
            GTEST_SKIP() << why;
    }
    const std::string unzip = onPath("unzip");
    TempFolder folder;
    const std::string archive = folder.file("Quelmar.bsz");
    writeBytes(archive, readBytes(sample));
    const std::string unpacked = folder.file("before");
    ASSERT_EQ(runProcess({unzip, "-q", archive, "-d", unpacked}, folder.file("unzip-before"), kToolTimeout).exitStatus,
              0);
    const Bytes beforeBlob = quelmar::test::bstBlobAsBsnesReadsIt(readBytes(unpacked + "/Quick/Slot 1.bst"));
    ASSERT_GE(beforeBlob.size(), kWramAt + kWramSize);
    const Bytes before(beforeBlob.begin() + kWramAt, beforeBlob.begin() + kWramAt + kWramSize);
    ASSERT_EQ(patternProblems(before), "") << "the sample's memory is not where the shared set's README says";

    std::vector<std::string> set = {kStateTool, "set", archive + ":1"};
    for (const WramEdit& edit : crossTestEdits())
        set.emplace_back(edit.assignment);
    set.insert(set.end(), {"--fill-items", "--no-backup"});
    const ProcessResult edited = runProcess(set, folder.file("set"), kToolTimeout);
    ASSERT_EQ(edited.exitStatus, 0) << edited.err;

    // unzip checks every member's checksum as it takes it out.
    const std::string written = folder.file("after");
    const ProcessResult test = runProcess({unzip, "-tq", archive}, folder.file("unzip-test"), kToolTimeout);
    ASSERT_EQ(test.exitStatus, 0) << test.out << test.err;
    ASSERT_EQ(runProcess({unzip, "-q", archive, "-d", written}, folder.file("unzip-after"), kToolTimeout).exitStatus,
              0);
    const Bytes blob = quelmar::test::bstBlobAsBsnesReadsIt(readBytes(written + "/Quick/Slot 1.bst"));
    ASSERT_EQ(blob.size(), beforeBlob.size());
    const std::string loaded = folder.file("loaded.bin");
    writeBytes(loaded, blob);

    const std::string resaved = folder.file("resaved.bin");
    const ProcessResult run =
        runFrontEnd(core, rom, {"--load=" + loaded, "--frames-after-load=10", "--save=" + resaved}, folder.file("load"));
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << "the core did not load the edited slot: " << run.err;

    const Bytes expected = withEcho(withCrossTestEditsAndItems(before));
    const Bytes resavedBlob = readBytes(resaved);
    ASSERT_GE(resavedBlob.size(), kWramAt + kWramSize);
    const Bytes after(resavedBlob.begin() + kWramAt, resavedBlob.begin() + kWramAt + kWramSize);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited slot's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
    EXPECT_EQ(before[0x201], 0x61) << "the ROM did not echo $4C01 before the edit";
    EXPECT_EQ(after[0x201], kItemQuantity) << "the core's program did not see the edited $4C01";
    EXPECT_EQ(after[0x200], before[0x1DC3]);
}

} // namespace
