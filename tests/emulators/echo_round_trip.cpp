// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "echo_round_trip.h"

#include "cross_check.h"
#include "emulator_paths.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace quelmar::emu {

namespace {

constexpr auto kToolTimeout = 30s;
// What quelmar-state's --fill-items writes: item 1 to 255, 99 of each.

} // namespace

void expectCoreLoadsWhatQuelmarStateWrites(const EchoRoundTrip& trip, TempFolder& folder,
                                           const std::function<std::string(const Bytes& made)>& checkMade)
{
    const std::string made = folder.file("made.bin");
    const ProcessResult make = trip.frontEnd("make", {"--frames=30", "--save=" + made});
    ASSERT_EQ(make.exitStatus, 0) << make.err;
    const Bytes data = readBytes(made);
    if (checkMade) {
        const std::string problem = checkMade(data);
        ASSERT_EQ(problem, "");
    }
    const Bytes before = trip.wramOf(data);
    ASSERT_EQ(patternProblems(before), "") << "the ROM did not run as it should, or its memory is elsewhere";

    // The file quelmar-state edits: the core's data bare, or in RetroArch's container.
    const std::string state = folder.file(trip.inRetroArch ? "edited.state" : "edited.bin");
    writeBytes(state, trip.inRetroArch ? inRetroArchContainer(data) : data);
    ASSERT_NO_FATAL_FAILURE(expectShownFieldsMatchWram(showFields(state, folder.file("show")), trip.format, before));
    std::vector<std::string> set = {kStateTool, "set", state};
    for (const WramEdit& edit : crossTestEdits())
        set.emplace_back(edit.assignment);
    set.insert(set.end(), {"--fill-items", "--no-backup"});
    const ProcessResult edited = runProcess(set, folder.file("set"), kToolTimeout);
    ASSERT_EQ(edited.exitStatus, 0) << edited.err;

    // What RetroArch hands the core is the MEM block's data.
    const std::string loaded = folder.file("loaded.bin");
    const Bytes editedData = trip.inRetroArch ? coreDataOf(readBytes(state), data.size()) : readBytes(state);
    ASSERT_EQ(editedData.size(), data.size());
    writeBytes(loaded, editedData);
    const std::string resaved = folder.file("resaved.bin");
    const ProcessResult run =
        trip.frontEnd("load", {"--load=" + loaded, "--frames-after-load=10", "--save=" + resaved});
    ASSERT_EQ(run.exitStatus, 0) << "the core did not load the edited state: " << run.err;

    Bytes expected = withCrossTestEditsAndItems(before);
    if (trip.echo)
        expected = withEcho(std::move(expected));
    const Bytes after = trip.wramOf(readBytes(resaved));
    ASSERT_EQ(after.size(), kWramSize);
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited state's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
    if (trip.echo) {
        EXPECT_EQ(before[0x201], 0x61) << "the ROM did not echo $4C01 before the edit";
        EXPECT_EQ(after[0x201], kItemQuantity) << "the core's program did not see the edited $4C01";
    }
}

} // namespace quelmar::emu
