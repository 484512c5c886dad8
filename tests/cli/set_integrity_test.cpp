// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state set against what a real desktop does to a file: another run
// at the same time, another program holding the file, a file system that
// keeps no locks, and a file-size limit that makes the item storage's write
// fail.
#include "tool_run.h"

#include "sample_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quelmar::fixture::readBytes;
using quelmar::fixture::sampleStateBytes;
using quelmar::fixture::writeSampleState;
using quelmar::test::runTool;
using quelmar::test::runToolsAtOnce;
using quelmar::test::ScopedVariable;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

// A set that writes both regions: the party's values and the item storage.
std::vector<std::string> bothRegions(const std::string& path, const std::string& level)
{
    return {"set", path, "char1.level=" + level, "enemy3.hp=" + level, "--kill=3", "--fill-items"};
}

TEST(SetIntegrity, TwoRunsAtOnceEachLandWhole)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zs1");
    const std::string copies[] = {dir.file("a.zs1"), dir.file("b.zs1")};
    // What each run alone makes of the sample.
    Bytes outcomes[2];
    for (int i = 0; i < 2; ++i) {
        writeSampleState(copies[i]);
        ASSERT_EQ(runTool(bothRegions(copies[i], std::to_string(10 + i)), dir.path()).exitStatus, 0);
        outcomes[i] = readBytes(copies[i]);
    }
    for (int round = 0; round < 30; ++round) {
        writeSampleState(path);
        const std::vector<ToolRun> runs =
            runToolsAtOnce({bothRegions(path, "10"), bothRegions(path, "11")}, dir.path());
        for (const ToolRun& run : runs)
            ASSERT_EQ(run.exitStatus, 0) << run.err;
        const Bytes now = readBytes(path);
        ASSERT_TRUE(now == outcomes[0] || now == outcomes[1]) << "round " << round << ": the runs were mixed";
    }
}

TEST(SetIntegrity, AFileAnotherProgramHoldsIsInUseAndUnchanged)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zs1");
    writeSampleState(path);
    const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);

    const ToolRun run = runTool({"set", path, "char1.level=1"}, dir.path());
    ::close(holder);

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("another program is using the file"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(path), sampleStateBytes());
}

// A network file system without its lock service refuses every lock: the
// tool still writes (refusing would leave such users no way to save) but
// says that nothing kept another program out meanwhile.
TEST(SetIntegrity, AFileSystemWithoutLocksIsWrittenWithAWarning)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zs1");
    const std::string data = dir.file("data");
    const ScopedVariable dataHome("XDG_DATA_HOME", data);
    writeSampleState(path);
    const char* const warning = "the file system keeps no locks";
    const ToolRun locked = runTool({"set", path, "char1.level=5"}, dir.path());
    ASSERT_EQ(locked.exitStatus, 0) << locked.err;
    EXPECT_EQ(locked.err.find(warning), std::string::npos) << locked.err;
    const Bytes levelFive = readBytes(path);

    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    // The sanitizer's run-time library insists on being loaded first.
    const ScopedVariable asan("ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "") +
                                                  ":verify_asan_link_order=0");
    const ScopedVariable preload("LD_PRELOAD", QUELMAR_NO_LOCKS_SHIM);
    const ScopedVariable noLocks("QUELMAR_NO_LOCKS_UNDER", std::filesystem::canonical(dir.path()).string());
    const std::vector<std::string> commands[] = {{"set", path, "char1.level=6"}, {"restore", path, "--from=1"}};
    for (const std::vector<std::string>& command : commands) {
        const ToolRun run = runTool(command, dir.path());
        EXPECT_EQ(run.exitStatus, 0) << command.front() << ": " << run.err;
        EXPECT_NE(run.err.find(warning), std::string::npos) << command.front() << ": " << run.err;
    }
    // The restore put back the backup the set kept: level 5.
    EXPECT_EQ(readBytes(path), levelFive);
}

TEST(SetIntegrity, AFileSizeLimitIsReportedAndTheFileLeftAsItWas)
{
    // The item storage lies beyond 20 KiB: its write fails under the limit,
    // and the party's values written just before are put back. (A backup
    // would not fit under the limit either, so none is asked for.)
    const ScratchDir dir;
    const std::string path = dir.file("slot.zs1");
    writeSampleState(path);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const rlimit limited{20 * 1024, previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<std::string> args = bothRegions(path, "12");
    args.push_back("--no-backup");
    const ToolRun run = runTool(args, dir.path());
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(run.exitStatus, 1) << "killed by SIGXFSZ instead of reporting it";
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("left as it was"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(path), sampleStateBytes());
}

} // namespace
