// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state on the bsnes 115 and ares states of the shared set beside the
// project: diff compares them with each other and across RetroArch's
// container, and find lists an ares state beside its ROM.
#include "tool_run.h"

#include "sample_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quelmar::fixture::readBytes;
using quelmar::fixture::writeBytes;
using quelmar::test::runTool;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

constexpr const char* kBsnesBare = "bsnes/bsnes115_rom_echo.bin";
constexpr const char* kBsnesRetroArch = "bsnes/ra114_bsnes115_rom_echo.state";
constexpr const char* kAres = "ares/ares126_rom_echo.bs1";

std::string sharedPath(const char* relativePath)
{
    return std::string(QUELMAR_SHARED_STATES) + "/" + relativePath;
}

bool sharedStatesMissing()
{
    return !std::filesystem::exists(sharedPath(kBsnesBare)) || !std::filesystem::exists(sharedPath(kAres)) ||
           !std::filesystem::exists(sharedPath(kBsnesRetroArch));
}

TEST(BsnesFamilyDiff, ComparesTheGameMemoryAcrossContainersAndEmulators)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    const ScratchDir dir;
    const Bytes bare = readBytes(sharedPath(kBsnesBare));
    const std::string barePath = dir.file("core.bin");
    writeBytes(barePath, bare);
    // RetroArch's own container around the same core data.
    Bytes container = readBytes(sharedPath(kBsnesRetroArch));
    std::copy(bare.begin(), bare.end(), container.begin() + 16);
    const std::string containerPath = dir.file("game.state");
    writeBytes(containerPath, container);
    const std::string aresPath = dir.file("game.bs1");
    writeBytes(aresPath, readBytes(sharedPath(kAres)));

    const ToolRun same = runTool({"diff", barePath, containerPath, "--json"}, dir.path());
    const ToolRun different = runTool({"diff", barePath, aresPath}, dir.path());

    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.out, "{}\n");
    EXPECT_EQ(different.exitStatus, 1) << different.err;
    // Outside the ROM's pattern each emulator fills memory its own way.
    EXPECT_EQ(different.out.rfind("char1.level: 117 -> 181\n", 0), 0u) << different.out;
    EXPECT_EQ(different.out.find("char1.hp_left"), std::string::npos) << different.out;
}

TEST(BsnesFamilyFind, ListsAnAresStateBesideItsRom)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    const ScratchDir dir;
    const std::string games = dir.file("games");
    std::filesystem::create_directories(games);
    writeBytes(games + "/Quelmar.sfc", Bytes(32768, 0xFF));
    writeBytes(games + "/Quelmar.bs1", readBytes(sharedPath(kAres)));

    const ToolRun found = runTool({"find", games}, dir.path());

    EXPECT_EQ(found.exitStatus, 0) << found.err;
    EXPECT_NE(found.out.find("  ares  " + games + "/Quelmar.bs1\n"), std::string::npos) << found.out;
    EXPECT_EQ(found.out.find("Quelmar.sfc"), std::string::npos) << found.out;
}

} // namespace

namespace {

// A save keeps a backup of the whole file; restore puts it back byte for byte.
TEST(BsnesFamilyBackups, SetBackupsAndRestoreOnAnAresStateAndBsnesRzip)
{
    if (sharedStatesMissing())
        GTEST_SKIP() << "the shared states are not beside the project";
    for (const char* file : {kAres, "bsnes/ra114_bsnes115_rom_echo.rzip.state"}) {
        SCOPED_TRACE(file);
        const ScratchDir dir;
        const quelmar::test::ScopedVariable dataHome("XDG_DATA_HOME", dir.file("data"));
        const std::string path = dir.file("slot");
        const Bytes original = readBytes(sharedPath(file));
        writeBytes(path, original);

        const ToolRun set = runTool({"set", path, "char1.level=99", "gold=5", "--fill-items"}, dir.path());
        ASSERT_EQ(set.exitStatus, 0) << set.err;
        EXPECT_NE(readBytes(path), original);
        const ToolRun backups = runTool({"backups", path}, dir.path());
        EXPECT_EQ(backups.exitStatus, 0) << backups.err;
        EXPECT_NE(backups.out.find(" -> 99"), std::string::npos) << backups.out;

        const ToolRun restored = runTool({"restore", path}, dir.path());
        EXPECT_EQ(restored.exitStatus, 0) << restored.err;
        EXPECT_EQ(readBytes(path), original);
    }
}

} // namespace
