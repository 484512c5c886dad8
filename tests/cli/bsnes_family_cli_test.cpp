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
