// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state backups: what it lists for a file with backups kept in a
// scratch data folder, in both forms and two time zones, and what it refuses.
// Listing never writes: the file and the data folder stay as they were.
#include "tool_run.h"

#include "row_names.h"
#include "sample_state.h"
#include "state/store/backup_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using quelmar::BackupStore;
using quelmar::test::runTool;
using quelmar::test::ScopedVariable;
using quelmar::test::ToolRun;

const std::chrono::system_clock::time_point kNoon = std::chrono::sys_days(std::chrono::year(2026) / 12 / 12) + 12h;

// Rows print as their name in test output.
// A scratch folder holding a save state and a data folder for its backups.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-backups-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        m_path = pattern;
        fs::create_directory(m_path / "data");
    }
    ~Scratch() { fs::remove_all(m_path); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    [[nodiscard]] std::string path() const { return m_path.string(); }
    [[nodiscard]] std::string state() const { return (m_path / "slot.zst").string(); }
    [[nodiscard]] std::string dataHome() const { return (m_path / "data").string(); }
    [[nodiscard]] BackupStore store() const { return BackupStore(dataHome() + "/quelmar-editor/backups"); }

    /// Every path under the data folder, to show that listing wrote nothing.
    [[nodiscard]] std::vector<std::string> dataContents() const
    {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(m_path / "data"))
            paths.push_back(entry.path().string());
        std::ranges::sort(paths);
        return paths;
    }

private:
    fs::path m_path;
};

// The sample with bytes put at 1-based positions.
Bytes sampleWith(const std::vector<std::pair<int, Bytes>>& patches)
{
    Bytes bytes = quelmar::fixture::sampleStateBytes();
    for (const auto& [position, values] : patches)
        std::ranges::copy(values, bytes.begin() + (position - 1));
    return bytes;
}

// Three backups of the sample: one holding its values but differing in a
// byte outside every field, one differing in the level alone, one in five
// fields, taken a minute apart in that order.
void keepThreeBackups(const Scratch& scratch)
{
    BackupStore store = scratch.store();
    const Bytes sameValues = sampleWith({{29, {0xEE}}}); // a byte outside every field and the header
    const Bytes level9 = sampleWith({{10710, {9}}});
    const Bytes fiveFields =
        sampleWith({{10710, {9}}, {10712, {1, 0}}, {10732, {5, 0, 0, 0}}, {10836, {3}}, {11160, {7, 0}}});
    for (const auto& [bytes, taken] : {std::pair(sameValues, kNoon), std::pair(level9, kNoon + 1min),
                                       std::pair(fiveFields, kNoon + 2min)}) {
        store.setClock([taken] { return taken; });
        if (const auto error = store.keep(scratch.state(), bytes))
            throw std::runtime_error(error->reason);
    }
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---------------------------------------------------------------------------
// Listing: "BACKUPn" in the expected output stands for the n-th backup's path.

struct ListingCase {
    const char* name;
    std::vector<std::string> args;
    const char* timeZone;
    bool withBackups;
    const char* expected;
};

const char* const kThreeAsText = R"(1  2026-12-12T13:02:00+01:00  char1.level 9 -> 42, char1.hp_left 1 -> 1234, char2.spell1 3 -> 24, and 2 more
2  2026-12-12T13:01:00+01:00  char1.level 9 -> 42
3  2026-12-12T13:00:00+01:00  no field differs, but 1 other byte does (experience, kill markers, items or emulator data)
)";

const char* const kThreeAsJson = R"([
  {
    "number": 1,
    "time": "2026-12-12T08:32:00-03:30",
    "path": "BACKUP1",
    "changes": {
      "char1.level": [9, 42],
      "char1.hp_left": [1, 1234],
      "char2.spell1": [3, 24],
      "enemy3.hp": [7, 65535],
      "gold": [5, 9999999]
    },
    "other_bytes": 0
  },
  {
    "number": 2,
    "time": "2026-12-12T08:31:00-03:30",
    "path": "BACKUP2",
    "changes": {
      "char1.level": [9, 42]
    },
    "other_bytes": 0
  },
  {
    "number": 3,
    "time": "2026-12-12T08:30:00-03:30",
    "path": "BACKUP3",
    "changes": {},
    "other_bytes": 1
  }
]
)";

const ListingCase kListingCases[] = {
    {"Text", {"backups", "FILE"}, "XXX-1", true, kThreeAsText},
    {"JsonWestOfUtc", {"backups", "FILE", "--json"}, "XXX+3:30", true, kThreeAsJson},
    {"JsonOptionFirst", {"backups", "--json", "FILE"}, "XXX+3:30", true, kThreeAsJson},
    {"NoBackupsText", {"backups", "FILE"}, "XXX-1", false, "No backups of FILE yet.\n"},
    {"NoBackupsJson", {"backups", "FILE", "--json"}, "XXX-1", false, "[]\n"},
};

class BackupsListing : public testing::TestWithParam<ListingCase> {};

TEST_P(BackupsListing, NewestFirstWithTheirDifferences)
{
    const ListingCase& row = GetParam();
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    if (row.withBackups)
        keepThreeBackups(scratch);
    const std::vector<std::string> dataBefore = scratch.dataContents();
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    const ScopedVariable timeZone("TZ", row.timeZone);

    std::vector<std::string> args = row.args;
    std::ranges::replace(args, std::string("FILE"), scratch.state());
    const ToolRun run = runTool(args, scratch.path());

    std::string expected = replaced(row.expected, "FILE", scratch.state());
    const std::vector<quelmar::BackupEntry> entries = scratch.store().list(scratch.state()).entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        expected = replaced(expected, "BACKUP" + std::to_string(i + 1), entries[i].path);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(scratch.dataContents(), dataBefore);
    EXPECT_EQ(quelmar::fixture::readBytes(scratch.state()), quelmar::fixture::sampleStateBytes());
}

INSTANTIATE_TEST_SUITE_P(Cli, BackupsListing, testing::ValuesIn(kListingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two saves within one second keep two backups; the listing shows as many
// digits of the second as tell them apart, and restore names the one it
// put back the same way.
TEST(BackupsListing, BackupsWithinOneSecondAreToldApart)
{
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    BackupStore store = scratch.store();
    for (const auto& [level, taken] : {std::pair(std::uint8_t{7}, kNoon), std::pair(std::uint8_t{8}, kNoon + 400ms),
                                       std::pair(std::uint8_t{9}, kNoon + 400ms + 2us)}) {
        store.setClock([taken = taken] { return taken; });
        ASSERT_FALSE(store.keep(scratch.state(), sampleWith({{10710, {level}}})).has_value());
    }
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    const ScopedVariable timeZone("TZ", "XXX-1");

    const ToolRun listed = runTool({"backups", scratch.state()}, scratch.path());
    EXPECT_EQ(listed.out, "1  2026-12-12T13:00:00.400002+01:00  char1.level 9 -> 42\n"
                          "2  2026-12-12T13:00:00.400000+01:00  char1.level 8 -> 42\n"
                          "3  2026-12-12T13:00:00.000000+01:00  char1.level 7 -> 42\n");
    const ToolRun restored = runTool({"restore", scratch.state(), "--from=2"}, scratch.path());
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_EQ(restored.out, scratch.state() + ": restored the backup of 2026-12-12T13:00:00.400000+01:00; what it "
                                              "replaced is now backup 1\n");
}

// The first 100 bytes of a ZSNES state: its header, and too short for its fields.
Bytes shortState()
{
    Bytes bytes = quelmar::fixture::sampleStateBytes();
    bytes.resize(100);
    return bytes;
}

TEST(BackupsListing, ABackupTooShortToReadIsListedAndFailsTheRun)
{
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    keepThreeBackups(scratch);
    const std::string broken = scratch.store().folderFor(scratch.state()) + "/20261212T115900.000000000Z.backup";
    quelmar::fixture::writeBytes(broken, shortState());
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    const ScopedVariable timeZone("TZ", "XXX-1");

    const ToolRun text = runTool({"backups", scratch.state()}, scratch.path());
    const ToolRun json = runTool({"backups", scratch.state(), "--json"}, scratch.path());

    const std::string problem = "it is 100 bytes long, too short for a save state";
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.out, std::string(kThreeAsText) + "4  2026-12-12T12:59:00+01:00  cannot be read: " + problem + "\n");
    EXPECT_EQ(text.err, "quelmar-state: " + broken + ": " + problem + "\n");
    EXPECT_EQ(json.exitStatus, 1);
    EXPECT_NE(json.out.find("    \"path\": \"" + broken + "\",\n    \"error\": \"" + problem + "\"\n  }\n]\n"),
              std::string::npos)
        << json.out;
}

// Listing reads each backup's checksum in pieces and then only what a load
// reads: memory does not grow with the file, which whole would take 48 MiB
// (and twice that once decoded).
TEST(BackupsListing, NeedsMemoryForAFewPiecesWhateverTheFilesLength)
{
    const Scratch scratch;
    {
        // Written in pieces: the test itself holds no copy that the tool,
        // started from it, could be measured with.
        std::ofstream out(scratch.state(), std::ios::binary);
        const Bytes sample = quelmar::fixture::sampleStateBytes();
        out.write(reinterpret_cast<const char*>(sample.data()), static_cast<std::streamsize>(sample.size()));
        const std::vector<char> piece(1 << 20, 0x5A);
        for (std::size_t written = sample.size(); written < (std::size_t{48} << 20); written += piece.size())
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    ASSERT_EQ(runTool({"set", scratch.state(), "char1.level=5"}, scratch.path()).exitStatus, 0);
    ASSERT_EQ(runTool({"set", scratch.state(), "char1.level=6"}, scratch.path()).exitStatus, 0);

    const ToolRun listed = runTool({"backups", scratch.state()}, scratch.path());

    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_NE(listed.out.find("char1.level 5 -> 6"), std::string::npos) << listed.out;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine and shadows what is
    // used, so the tool's resident memory says nothing about its reads there.
    GTEST_SKIP() << "memory is measured without AddressSanitizer";
#else
    EXPECT_LT(listed.peakKib, 24 * 1024) << "the listing held " << listed.peakKib << " KiB at once";
#endif
}

// ---------------------------------------------------------------------------
// Refusals: the file must load, and the command takes one FILE and --json.

enum class FileKind { Sample, Missing, Directory, Short };

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    FileKind file;
    int exitStatus;
    const char* mention; ///< "FILE" stands for the file's path
};

const RefusalCase kRefusalCases[] = {
    {"MissingFile", {"backups", "FILE"}, FileKind::Missing, 1, "FILE: No such file or directory"},
    {"Directory", {"backups", "FILE", "--json"}, FileKind::Directory, 1, "FILE: it is not a regular file"},
    {"ShortFile", {"backups", "FILE"}, FileKind::Short, 1, "too short"},
    {"WithoutFile", {"backups"}, FileKind::Sample, 2, "backups needs a"},
    {"TwoFiles", {"backups", "FILE", "FILE"}, FileKind::Sample, 2, "backups takes one"},
    {"SetOption", {"backups", "FILE", "--kill=1"}, FileKind::Sample, 2, "backups has no option --kill"},
    {"UnknownOption", {"backups", "FILE", "--from=1"}, FileKind::Sample, 2, "unknown option \"--from=1\""},
};

class BackupsRefuse : public testing::TestWithParam<RefusalCase> {};

TEST_P(BackupsRefuse, WithItsStatusAndReason)
{
    const RefusalCase& row = GetParam();
    const Scratch scratch;
    if (row.file == FileKind::Sample || row.file == FileKind::Short)
        quelmar::fixture::writeBytes(scratch.state(), row.file == FileKind::Short ? shortState()
                                                                                : quelmar::fixture::sampleStateBytes());
    if (row.file == FileKind::Directory)
        fs::create_directory(scratch.state());
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());

    std::vector<std::string> args = row.args;
    std::ranges::replace(args, std::string("FILE"), scratch.state());
    const ToolRun run = runTool(args, scratch.path());

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string mention = replaced(row.mention, "FILE", scratch.state());
    EXPECT_NE(run.err.find(mention), std::string::npos) << "stderr does not mention " << mention << ":\n" << run.err;
    EXPECT_TRUE(scratch.dataContents().empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, BackupsRefuse, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackupsHelp, NamesTheCommand)
{
    const Scratch scratch;
    const ToolRun run = runTool({"--help"}, scratch.path());
    EXPECT_NE(run.out.find("quelmar-state backups FILE [--json]"), std::string::npos) << run.out;
}

// ---------------------------------------------------------------------------
// set keeps a copy before it changes a file; restore puts one back and keeps
// what it replaces, so that it can be undone in turn.

TEST(SetKeepsBackups, OneCopyPerChangingSetNoneWithNoBackup)
{
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());

    ASSERT_EQ(runTool({"set", scratch.state(), "char1.level=5"}, scratch.path()).exitStatus, 0);
    ASSERT_EQ(runTool({"set", scratch.state(), "char1.level=5"}, scratch.path()).exitStatus, 0);
    ASSERT_EQ(runTool({"set", scratch.state(), "char1.level=6", "--no-backup"}, scratch.path()).exitStatus, 0);

    const std::vector<quelmar::BackupEntry> backups = scratch.store().list(scratch.state()).entries;
    ASSERT_EQ(backups.size(), 1U) << "an unchanging set and --no-backup keep nothing";
    EXPECT_TRUE(scratch.store().read(backups.front()).bytes == quelmar::fixture::sampleStateBytes());
}

TEST(SetKeepsBackups, NoCopyNoSave)
{
    // The backups folder's place is taken by a file: no copy can be made.
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    quelmar::fixture::writeBytes(scratch.dataHome() + "/quelmar-editor", Bytes(1, 0));
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());

    const ToolRun refused = runTool({"set", scratch.state(), "char1.level=5"}, scratch.path());
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("cannot keep a backup"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--no-backup"), std::string::npos) << refused.err;
    EXPECT_TRUE(quelmar::fixture::readBytes(scratch.state()) == quelmar::fixture::sampleStateBytes());

    EXPECT_EQ(runTool({"set", scratch.state(), "char1.level=5", "--no-backup"}, scratch.path()).exitStatus, 0);
}

struct RestoreCase {
    const char* name;
    std::vector<std::string> args;
    int exitStatus;
    int restoredBackup; ///< 1-based among keepThreeBackups' newest first; 0 none
    const char* mention;
};

const RestoreCase kRestoreCases[] = {
    {"Newest", {"restore", "FILE"}, 0, 1, "restored"},
    {"Oldest", {"restore", "FILE", "--from=3"}, 0, 3, "restored"},
    {"BeyondTheLast", {"restore", "FILE", "--from=4"}, 1, 0, "there are only 3 backups"},
    {"NumberZero", {"restore", "FILE", "--from=0"}, 2, 0, "--from takes the number of a backup"},
    {"NotANumber", {"restore", "FILE", "--from=last"}, 2, 0, "--from takes the number of a backup"},
    {"OtherOption", {"restore", "FILE", "--json"}, 2, 0, "restore has no option"},
};

class Restore : public testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, PutsTheChosenBackupBackAndKeepsWhatItReplaced)
{
    const RestoreCase& row = GetParam();
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    keepThreeBackups(scratch);
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    const std::vector<quelmar::BackupEntry> before = scratch.store().list(scratch.state()).entries;

    std::vector<std::string> args = row.args;
    std::ranges::replace(args, std::string("FILE"), scratch.state());
    const ToolRun run = runTool(args, scratch.path());

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    EXPECT_NE((run.out + run.err).find(row.mention), std::string::npos) << run.out << run.err;
    const Bytes now = quelmar::fixture::readBytes(scratch.state());
    const std::vector<quelmar::BackupEntry> after = scratch.store().list(scratch.state()).entries;
    if (row.restoredBackup == 0) {
        EXPECT_TRUE(now == quelmar::fixture::sampleStateBytes());
        EXPECT_EQ(after.size(), before.size());
        return;
    }
    EXPECT_TRUE(now == scratch.store().read(before[static_cast<std::size_t>(row.restoredBackup - 1)]).bytes);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(scratch.store().read(after.front()).bytes == quelmar::fixture::sampleStateBytes());
}

INSTANTIATE_TEST_SUITE_P(Cli, Restore, testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestoreRefusal, AFileWithoutBackupsIsLeftAlone)
{
    const Scratch scratch;
    quelmar::fixture::writeSampleState(scratch.state());
    const ScopedVariable dataHome("XDG_DATA_HOME", scratch.dataHome());
    const ToolRun run = runTool({"restore", scratch.state()}, scratch.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("there are no backups of this file"), std::string::npos) << run.err;
    EXPECT_TRUE(quelmar::fixture::readBytes(scratch.state()) == quelmar::fixture::sampleStateBytes());
}

} // namespace
