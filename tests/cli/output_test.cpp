// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What quelmar-state prints must be safe to show and to parse: file names
// with control characters or bytes that are not UTF-8 never reach the
// terminal raw, JSON stays valid and tells every name apart, and a restore
// whose output is lost still says it was done. Also the smaller promises:
// leading zeros, --from once, offsets with seconds, damaged backups, files
// too large, and a save killed half-way put right by the next command.
#include "tool_run.h"

#include "row_names.h"
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/transaction/save_state.h"
#include "state/transaction/write_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using quelmar::BackupStore;
using quelmar::test::runTool;
using quelmar::test::ScopedVariable;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;
using quelmar::fixture::readBytes;
using quelmar::fixture::sampleStateBytes;
using quelmar::fixture::writeSampleState;

bool hasRawControlOrBadByte(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte >= 0x80)
            return true;
    }
    return false;
}

BackupStore userStore()
{
    return BackupStore(BackupStore::defaultRoot());
}

// ---------------------------------------------------------------------------
// File names in messages and headings.

struct NameCase {
    const char* name;
    const char* fileName;
    const char* shown; ///< as printed: quoted and escaped
};

const NameCase kNameCases[] = {
    {"escape_sequence", "a\033[31m.zst", "'a'$'\\033''[31m.zst'"},
    {"line_feed", "two\nlines.zst", "'two'$'\\n''lines.zst'"},
    {"c1_control", "c\xC2\x9B" "1.zst", "'c'$'\\302\\233''1.zst'"},
    {"not_utf8", "b\xFF.zst", "'b'$'\\377''.zst'"},
    {"single_quote_beside_a_control", "it's\t.zst", "'it'\\''s'$'\\t''.zst'"},
};

class ShownName : public testing::TestWithParam<NameCase> {};

TEST_P(ShownName, IsEscapedInMessagesAndHeadings)
{
    const NameCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = dir.file(row.fileName);
    const std::string shown = dir.path() + "/" + row.shown;
    // Quoted from the start: the folder's part needs no quotes of its own.
    const std::string shownPath = "'" + dir.path() + "/" + std::string(row.shown).substr(1);

    const ToolRun missing = runTool({"show", path}, dir.path());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "quelmar-state: " + shownPath + ": No such file or directory\n");

    writeSampleState(path);
    const std::string other = dir.file("plain.zst");
    writeSampleState(other);
    const ToolRun both = runTool({"show", other, path}, dir.path());
    EXPECT_EQ(both.exitStatus, 0) << both.err;
    EXPECT_NE(both.out.find("\n==> " + shownPath + " <==\n"), std::string::npos) << both.out;
    EXPECT_FALSE(hasRawControlOrBadByte(both.out + both.err));
}

INSTANTIATE_TEST_SUITE_P(Cli, ShownName, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two names that differ only in bytes that are not UTF-8 print as two keys,
// each written so that the bytes can be had back; a name that is UTF-8
// stays as it is, but for the control characters in it.
TEST(JsonNames, StayValidAndTellEveryNameApart)
{
    const ScratchDir dir;
    // DEL and a C1 control (NEL) are UTF-8 but would reach a terminal raw.
    const std::string names[] = {"\xFE.zst", "\xFF.zst", "\xC3\xA9t\xC3\xA9.zst", "d\x7F.zst", "e\xC2\x85.zst"};
    std::vector<std::string> args = {"show", "--json"};
    for (const std::string& name : names) {
        writeSampleState(dir.file(name));
        args.push_back(dir.file(name));
    }
    const ToolRun run = runTool(args, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string start = "  \"" + dir.path() + "/";
    EXPECT_NE(run.out.find(start + "\\udcfe.zst\": {"), std::string::npos) << run.out.substr(0, 200);
    EXPECT_NE(run.out.find(start + "\\udcff.zst\": {"), std::string::npos);
    EXPECT_NE(run.out.find(start + "\xC3\xA9t\xC3\xA9.zst\": {"), std::string::npos);
    EXPECT_NE(run.out.find(start + "d\\u007f.zst\": {"), std::string::npos);
    EXPECT_NE(run.out.find(start + "e\\u0085.zst\": {"), std::string::npos);
    EXPECT_EQ(run.out.find("\x7F"), std::string::npos);
    EXPECT_EQ(run.out.find("\xC2\x85"), std::string::npos);
    EXPECT_EQ(run.out.find("\xFE"), std::string::npos);
    EXPECT_EQ(run.out.find("\xFF"), std::string::npos);
}

// ---------------------------------------------------------------------------
// A restore whose output cannot be written was still done, and says so: a
// script that took it for a failure and ran it again would undo it.

TEST(RestoreOutput, LostOutputStillSaysTheRestoreWasDone)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    writeSampleState(path);
    ASSERT_EQ(runTool({"set", path, "char1.level=43"}, dir.path()).exitStatus, 0);

    const ToolRun run = runTool({"restore", path}, dir.path(), "/dev/full");

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("quelmar-state: cannot write the output; what was done: " + path +
                           ": restored the backup of "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("; what it replaced is now backup 1\n"), std::string::npos) << run.err;
    EXPECT_TRUE(readBytes(path) == sampleStateBytes());
}

// ---------------------------------------------------------------------------
// The command line.

struct LineCase {
    const char* name;
    std::vector<std::string> args; ///< "FILE" stands for the file
    int exitStatus;
    const char* mention;
};

const LineCase kLineCases[] = {
    {"many_leading_zeros", {"set", "FILE", "char1.level=000000000000000000000000042", "gold=-00000000000000000000000000000001"}, 0, ""},
    {"from_given_twice", {"restore", "FILE", "--from=1", "--from=2"}, 2, "--from is given twice"},
    {"from_with_leading_zeros", {"restore", "FILE", "--from=0000001"}, 1, "there are no backups of this file"},
};

class CommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, IsTakenOrRefusedAsDocumented)
{
    const LineCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    writeSampleState(path);
    std::vector<std::string> args = row.args;
    std::ranges::replace(args, std::string("FILE"), path);

    const ToolRun run = runTool(args, dir.path());
    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    EXPECT_NE(run.err.find(row.mention), std::string::npos) << run.err;
    if (row.exitStatus == 0) {
        const ToolRun shown = runTool({"show", path}, dir.path());
        EXPECT_NE(shown.out.find("char1.level=42\n"), std::string::npos);
        EXPECT_NE(shown.out.find("\ngold=-1\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, CommandLine, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Times: a zone whose offset from UTC has seconds shows them, so the time
// names the moment it was taken.

TEST(BackupTimes, AnOffsetWithSecondsShowsThem)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    writeSampleState(path);
    BackupStore store = userStore();
    const auto noon = std::chrono::sys_days(std::chrono::year(2026) / 12 / 12) + std::chrono::hours(12);
    store.setClock([noon] { return noon; });
    ASSERT_FALSE(store.keep(path, sampleStateBytes()).has_value());
    const ScopedVariable zone("TZ", "LMT-0:00:30");

    const ToolRun run = runTool({"backups", path}, dir.path());
    EXPECT_EQ(run.out, "1  2026-12-12T12:00:30+00:00:30  same values as the file\n") << run.err;
}

// ---------------------------------------------------------------------------
// A backup damaged since it was kept is marked in the list and never restored.

TEST(DamagedBackup, IsMarkedAndNeverRestored)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    writeSampleState(path);
    ASSERT_EQ(runTool({"set", path, "char1.level=43"}, dir.path()).exitStatus, 0);
    ASSERT_EQ(runTool({"set", path, "char1.level=44"}, dir.path()).exitStatus, 0);
    const quelmar::BackupEntry oldest = userStore().list(path).entries.back();
    Bytes damaged = sampleStateBytes();
    damaged[100000] ^= 1; // outside every field: only the checksum can tell
    quelmar::fixture::writeBytes(oldest.path, damaged);
    const Bytes before = readBytes(path);

    const ToolRun listing = runTool({"backups", path}, dir.path());
    EXPECT_EQ(listing.exitStatus, 1);
    EXPECT_NE(listing.out.find("\n2  "), std::string::npos);
    EXPECT_NE(listing.out.find("cannot be read: it has been damaged since it was kept"), std::string::npos)
        << listing.out;

    const ToolRun restore = runTool({"restore", path, "--from=2"}, dir.path());
    EXPECT_EQ(restore.exitStatus, 1);
    EXPECT_NE(restore.err.find("no longer match the checksum kept with it; nothing was written"), std::string::npos)
        << restore.err;
    EXPECT_TRUE(readBytes(path) == before);
}

// ---------------------------------------------------------------------------
// A file far larger than a save state is refused before anything is read.

TEST(TooLarge, SetRefusesASparseFileOfFiveGibibytesAtOnce)
{
    const ScratchDir dir;
    const std::string path = dir.file("disk.img");
    writeSampleState(path);
    fs::resize_file(path, std::uintmax_t{5} << 30);

    const ToolRun run = runTool({"set", path, "char1.level=1"}, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("larger than any save state (at most 67108864 bytes); nothing was written"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(userStore().folderFor(path))) << "a backup was begun";
}

// ---------------------------------------------------------------------------
// A save killed half-way is put right by whichever command opens the file next.

// Leaves the file as a save killed between its two writes would: its backup
// and record kept, the first region written, the second not.
void interruptSave(const std::string& path)
{
    BackupStore store = userStore();
    quelmar::OpenedFile opened = quelmar::openByteFile(path, quelmar::OpenMode::ReadWrite);
    ASSERT_NE(opened.file, nullptr);
    const quelmar::ByteSpan first{10709, Bytes(30, 7)};
    const quelmar::ByteSpan second{22547, Bytes(510, 9)};
    quelmar::JournalStart started = quelmar::beginWrite(store, *opened.file, path, {{first, second}, {}});
    ASSERT_TRUE(started.journal.has_value()) << started.error->reason;
    ASSERT_TRUE(opened.file->writeAt(first.offset, first.bytes));
    // The journal goes without finish(): its record stays, as after a kill.
}

TEST(InterruptedSave, TheNextCommandPutsTheFileBackAndSaysSo)
{
    for (const char* command : {"show", "set", "backups", "restore"}) {
        SCOPED_TRACE(command);
        const ScratchDir dir;
        const std::string path = dir.file("slot.zst");
        writeSampleState(path);
        interruptSave(path);
        ASSERT_FALSE(readBytes(path) == sampleStateBytes());

        std::vector<std::string> args = {command, path};
        if (std::string(command) == "set")
            args.push_back("char1.level=42"); // what the file holds before the save: nothing to write
        const ToolRun run = runTool(args, dir.path());

        EXPECT_NE(run.err.find("quelmar-state: the last save to " + path +
                               " was interrupted; it has been put back as it was before that save\n"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(readBytes(path) == sampleStateBytes());
    }
}

} // namespace
