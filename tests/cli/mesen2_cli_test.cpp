// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state on Mesen 2's .mss state of the shared set beside the
// project: diff compares it with Mesen-S's state of the same ROM, set then
// show reads back what was written, restore puts the whole file back, and
// find lists it in Mesen 2's state folder.
#include "tool_run.h"

#include "sample_state.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quelmar::fixture::readBytes;
using quelmar::fixture::writeBytes;
using quelmar::test::runTool;
using quelmar::test::ScopedVariable;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

constexpr const char* kMesen2 = "mesen/mesen2_rom_echo.mss";
constexpr const char* kMesenS = "mesen/mesens_rom_echo.bin";

std::string sharedPath(const char* relativePath)
{
    return std::string(QUELMAR_SHARED_STATES) + "/" + relativePath;
}

bool sharedStatesMissing()
{
    return !std::filesystem::exists(sharedPath(kMesen2)) || !std::filesystem::exists(sharedPath(kMesenS));
}

TEST(Mesen2Diff, ComparesTheGameMemoryWithMesenSsStateOfTheSameRom)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    const ScratchDir dir;
    const std::string mesen2 = dir.file("rom_echo_1.mss");
    writeBytes(mesen2, readBytes(sharedPath(kMesen2)));
    const std::string mesenS = dir.file("core.bin");
    writeBytes(mesenS, readBytes(sharedPath(kMesenS)));

    const ToolRun different = runTool({"diff", mesen2, mesenS}, dir.path());
    const ToolRun same = runTool({"diff", mesen2, sharedPath(kMesen2), "--json"}, dir.path());

    EXPECT_EQ(different.exitStatus, 1) << different.err;
    // Outside the ROM's pattern each emulator fills memory its own way.
    EXPECT_EQ(different.out.rfind("char1.level: 31 -> 49\n", 0), 0u) << different.out;
    EXPECT_EQ(different.out.find("char1.hp_left"), std::string::npos) << different.out;
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.out, "{}\n");
}

TEST(Mesen2Set, ShowReadsBackWhatSetWroteAndRestorePutsTheFileBack)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    const ScratchDir dir;
    const ScopedVariable dataHome("XDG_DATA_HOME", dir.file("data"));
    const std::string path = dir.file("rom_echo_1.mss");
    const Bytes original = readBytes(sharedPath(kMesen2));
    writeBytes(path, original);

    const ToolRun set = runTool({"set", path, "char1.level=99", "gold=5", "--fill-items"}, dir.path());
    const ToolRun show = runTool({"show", path}, dir.path());
    const ToolRun diff = runTool({"diff", sharedPath(kMesen2), path}, dir.path());

    ASSERT_EQ(set.exitStatus, 0) << set.err;
    EXPECT_EQ(show.exitStatus, 0) << show.err;
    EXPECT_EQ(show.out.rfind("format=mesen2\nchar1.level=99\n", 0), 0u) << show.out;
    EXPECT_NE(show.out.find("\ngold=5\n"), std::string::npos) << show.out;
    EXPECT_EQ(diff.exitStatus, 1) << diff.err;
    EXPECT_EQ(diff.out.rfind("char1.level: 31 -> 99\n", 0), 0u) << diff.out;
    EXPECT_NE(diff.out.find(" -> 5\n"), std::string::npos) << diff.out;

    const ToolRun restored = runTool({"restore", path}, dir.path());
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_EQ(readBytes(path), original);
}

TEST(Mesen2Find, ListsAStateInMesen2sFolder)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    const ScratchDir dir;
    const std::string home = dir.file("home");
    const ScopedVariable homeVariable("HOME", home);
    const ScopedVariable configHome("XDG_CONFIG_HOME", home + "/.config");
    const std::string state = home + "/.config/Mesen2/SaveStates/rom_echo_1.mss";
    std::filesystem::create_directories(std::filesystem::path(state).parent_path());
    writeBytes(state, readBytes(sharedPath(kMesen2)));

    const ToolRun found = runTool({"find"}, dir.path());

    EXPECT_EQ(found.exitStatus, 0) << found.err;
    EXPECT_NE(found.out.find("  mesen2  " + state + "\n"), std::string::npos) << found.out;
}

} // namespace
