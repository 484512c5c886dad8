// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Save As: whatever the chosen file was before, afterwards it holds exactly
// the open save state's bytes, and the open file itself is never harmed,
// even when the chosen name leads back to it.
#include "sample_state.h"
#include "state/transaction/state_copy.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeBytes;

// What stands at the chosen name before the copy.
enum class Target {
    Nothing,
    ShorterFile,
    LongerFile,
    LinkToAnotherFile,
    LinkToNothingYet,
    TheOpenFile,
    LinkToTheOpenFile,
    OtherNameOfTheOpenFile
};

struct CopyCase {
    const char* name;
    Target target;
};

const CopyCase kCopyCases[] = {
    {"new_file", Target::Nothing},
    {"shorter_file", Target::ShorterFile},
    {"longer_file", Target::LongerFile},
    {"symbolic_link_to_another_file", Target::LinkToAnotherFile},
    {"symbolic_link_to_a_file_not_there_yet", Target::LinkToNothingYet},
    {"the_open_file", Target::TheOpenFile},
    {"symbolic_link_to_the_open_file", Target::LinkToTheOpenFile},
    {"hard_link_to_the_open_file", Target::OtherNameOfTheOpenFile},
};

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Which of two files' positions differ first, or the lengths when those differ.
std::string difference(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual)
{
    if (expected.size() != actual.size())
        return std::to_string(actual.size()) + " bytes instead of " + std::to_string(expected.size());
    const std::vector<int> wrong = test::differingPositions(expected, actual, 1);
    return wrong.empty() ? "the same bytes" : "position " + std::to_string(wrong.front()) + " differs";
}

class SaveAsTest : public testing::TestWithParam<CopyCase> {};

TEST_P(SaveAsTest, LeavesExactlyTheOpenFilesBytes)
{
    const CopyCase& row = GetParam();
    test::TempDir dir;
    const std::string open = dir.path("slot.zst");
    const std::vector<std::uint8_t> sample = sampleStateBytes();
    writeBytes(open, sample);
    std::string chosen = dir.path("copy.zs1");
    switch (row.target) {
    case Target::Nothing:
        break;
    case Target::ShorterFile:
        writeBytes(chosen, std::vector<std::uint8_t>(100, 0xEE));
        break;
    case Target::LongerFile:
        writeBytes(chosen, std::vector<std::uint8_t>(sample.size() + 4096, 0xEE));
        break;
    case Target::LinkToAnotherFile:
        writeBytes(dir.path("other.zs2"), std::vector<std::uint8_t>(100, 0xEE));
        fs::create_symlink("other.zs2", chosen);
        break;
    case Target::LinkToNothingYet:
        fs::create_symlink("other.zs2", chosen);
        break;
    case Target::TheOpenFile:
        chosen = open;
        break;
    case Target::LinkToTheOpenFile:
        fs::create_symlink(open, chosen);
        break;
    case Target::OtherNameOfTheOpenFile:
        fs::create_hard_link(open, chosen);
        break;
    }
    if (row.target == Target::ShorterFile || row.target == Target::LongerFile || row.target == Target::LinkToAnotherFile)
        fs::permissions(chosen, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const mode_t modeBefore = modeOf(chosen);

    const std::optional<FileError> error = copyStateFile(open, chosen);

    ASSERT_FALSE(error.has_value()) << error->reason;
    const std::vector<std::uint8_t> copied = readBytes(chosen);
    EXPECT_TRUE(copied == sample) << difference(sample, copied);
    const std::vector<std::uint8_t> original = readBytes(open);
    EXPECT_TRUE(original == sample) << "the open file: " << difference(sample, original);
    // A replaced file keeps its rights, and a symbolic link stays a link to
    // the file it named, which now holds the copy.
    if (row.target != Target::Nothing && row.target != Target::LinkToNothingYet) {
        EXPECT_EQ(modeOf(chosen), modeBefore);
    }
    EXPECT_EQ(fs::is_symlink(chosen), row.target == Target::LinkToTheOpenFile ||
                                          row.target == Target::LinkToAnotherFile ||
                                          row.target == Target::LinkToNothingYet);
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveAsTest, testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A Save As killed in the middle of its write leaves the file it replaces
// whole: as it was, never part copy and part old file. The kill comes from
// a file-size limit half-way through the copy, whose signal ends the
// program as any kill would, at the same place every time.
TEST(SaveAsKilled, LeavesTheFileItReplacesAsItWas)
{
    test::TempDir dir;
    const std::string open = dir.path("slot.zst");
    const std::string chosen = dir.path("copy.zs1");
    const std::vector<std::uint8_t> copy(256 * 1024, 0xC0);
    const std::vector<std::uint8_t> old(copy.size(), 0x01);
    writeBytes(open, copy);
    writeBytes(chosen, old);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit half{copy.size() / 2, copy.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &half);
        ::_exit(copyStateFile(open, chosen) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was not stopped half-way";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    const std::vector<std::uint8_t> now = readBytes(chosen);
    EXPECT_TRUE(now == old) << difference(old, now);
}

} // namespace
} // namespace quelmar
