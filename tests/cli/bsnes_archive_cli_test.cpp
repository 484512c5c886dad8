// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state on standalone bsnes's .bsz archives: the FILE:SLOT syntax
// in every command, on an archive of two states built with libzip from the
// real one in the shared set.
#include "tool_run.h"

#include "sample_state.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;
using quelmar::fixture::readBytes;
using quelmar::fixture::writeBytes;
using quelmar::test::runTool;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

constexpr const char* kSample = "bsnes/bsnes115_rom_echo.bsz";

std::string sharedPath(const char* relativePath)
{
    return std::string(QUELMAR_SHARED_STATES) + "/" + relativePath;
}

// The real archive's one member, read with libzip.
Bytes sampleMember()
{
    const Bytes archive = readBytes(sharedPath(kSample));
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, nullptr);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!zip)
        throw std::runtime_error("libzip cannot open the sample");
    zip_stat_t stat;
    zip_stat_index(zip, 0, 0, &stat);
    Bytes member(stat.size);
    zip_file_t* file = zip_fopen_index(zip, 0, 0);
    zip_fread(file, member.data(), member.size());
    zip_fclose(file);
    zip_discard(zip);
    return member;
}

// An archive of the member twice, stored, under these names.
void writeArchive(const std::string& path, const std::vector<std::string>& names)
{
    const Bytes member = sampleMember();
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const std::string& name : names) {
        zip_source_t* data = zip_source_buffer(zip, member.data(), member.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("libzip cannot write " + path);
}

// The value show prints for one field, or "" when it printed none.
std::string shown(const ToolRun& run, const std::string& field)
{
    const std::size_t at = run.out.find("\n" + field + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + field.size() + 2;
    return run.out.substr(from, run.out.find('\n', from) - from);
}

class BsnesArchiveCli : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(sharedPath(kSample)))
            GTEST_SKIP() << "the shared states are not beside the project";
        std::filesystem::create_directories(m_games);
        writeArchive(m_archive, {"Quick/Slot 1.bst", "Managed/Boss.bst"});
    }

    ToolRun run(const std::vector<std::string>& args) const { return runTool(args, m_dir.path()); }

    ScratchDir m_dir;
    std::string m_games = m_dir.file("games");
    std::string m_archive = m_games + "/Quelmar.bsz";
};

TEST_F(BsnesArchiveCli, AnArchiveOfTwoStatesNeedsASlot)
{
    const ToolRun show = run({"show", m_archive});
    const ToolRun set = run({"set", m_archive, "char1.level=5"});
    const Bytes before = readBytes(m_archive);

    EXPECT_EQ(show.exitStatus, 1);
    EXPECT_EQ(show.out, "");
    EXPECT_NE(show.err.find("of 2 states (\"Quick/Slot 1\", \"Managed/Boss\"); name one after the file name and a "
                            "colon, as in FILE.bsz:1"),
              std::string::npos)
        << show.err;
    EXPECT_EQ(set.exitStatus, 1);
    EXPECT_NE(set.err.find("nothing was written"), std::string::npos) << set.err;
    EXPECT_TRUE(readBytes(m_archive) == before);
}

TEST_F(BsnesArchiveCli, ShowSetDiffAndFindTakeASlot)
{
    const ToolRun first = run({"show", m_archive + ":1"});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_EQ(first.out.rfind("format=bsnes (bsz)\nslot=Quick/Slot 1\n", 0), 0u) << first.out;
    const std::string level = shown(first, "char1.level");
    ASSERT_NE(level, "");
    ASSERT_NE(level, "77");

    const ToolRun set = run({"set", m_archive + ":Managed/Boss", "char1.level=77"});
    ASSERT_EQ(set.exitStatus, 0) << set.err;

    const ToolRun boss = run({"show", m_archive + ":Managed/Boss", "--json"});
    EXPECT_EQ(boss.exitStatus, 0) << boss.err;
    EXPECT_NE(boss.out.find("\"format\": \"bsnes (bsz)\",\n  \"slot\": \"Managed/Boss\",\n"), std::string::npos)
        << boss.out;
    EXPECT_NE(boss.out.find("\"char1.level\": 77,"), std::string::npos) << boss.out;
    EXPECT_EQ(shown(run({"show", m_archive + ":Quick/Slot 1"}), "char1.level"), level);

    const ToolRun diff = run({"diff", m_archive + ":1", m_archive + ":Managed/Boss"});
    EXPECT_EQ(diff.exitStatus, 1) << diff.err;
    EXPECT_EQ(diff.out, "char1.level: " + level + " -> 77\n");

    const ToolRun missing = run({"show", m_archive + ":2"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("without a state \"Quick/Slot 2\"; it holds \"Quick/Slot 1\", \"Managed/Boss\""),
              std::string::npos)
        << missing.err;

    const ToolRun found = run({"find", m_games});
    EXPECT_EQ(found.exitStatus, 0) << found.err;
    EXPECT_NE(found.out.find("  bsnes (bsz)  " + m_archive + ":1\n"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("  bsnes (bsz)  " + m_archive + ":Managed/Boss\n"), std::string::npos) << found.out;
    const ToolRun foundJson = run({"find", m_games, "--json"});
    EXPECT_NE(foundJson.out.find("\"path\": \"" + m_archive + ":Managed/Boss\",\n    \"slot\": \"Managed/Boss\","),
              std::string::npos)
        << foundJson.out;
}

// backups lists the whole file's copies, compared in the slot named;
// restore puts back that slot alone.
TEST_F(BsnesArchiveCli, BackupsAndRestoreTakeASlot)
{
    const std::string level = shown(run({"show", m_archive + ":1"}), "char1.level");
    ASSERT_EQ(run({"set", m_archive + ":Managed/Boss", "char1.level=77"}).exitStatus, 0);
    ASSERT_EQ(run({"set", m_archive + ":1", "char1.level=55"}).exitStatus, 0);

    const ToolRun backups = run({"backups", m_archive + ":Managed/Boss"});
    EXPECT_EQ(backups.exitStatus, 0) << backups.err;
    // Backup 1 was kept before slot 1's save, and holds the boss as it is now;
    // backup 2 before the boss's own.
    EXPECT_NE(backups.out.find("char1.level " + level + " -> 77"), std::string::npos) << backups.out;

    const ToolRun restore = run({"restore", m_archive + ":Managed/Boss", "--from=2"});
    EXPECT_EQ(restore.exitStatus, 0) << restore.err;
    EXPECT_NE(restore.out.find(m_archive + ":Managed/Boss: restored the backup of "), std::string::npos)
        << restore.out;
    EXPECT_EQ(shown(run({"show", m_archive + ":Managed/Boss"}), "char1.level"), level);
    EXPECT_EQ(shown(run({"show", m_archive + ":1"}), "char1.level"), "55");
}

// A backup kept before bsnes first saved a slot lacks it: backups says so
// and is content; restore refuses to put back what the backup does not hold.
TEST_F(BsnesArchiveCli, ABackupKeptBeforeASlotWasSavedIsNoFault)
{
    writeArchive(m_archive, {"Quick/Slot 1.bst"});
    ASSERT_EQ(run({"set", m_archive, "char1.level=55"}).exitStatus, 0);
    writeArchive(m_archive, {"Quick/Slot 1.bst", "Quick/Slot 2.bst"}); // bsnes saves slot 2

    const ToolRun backups = run({"backups", m_archive + ":2"});
    const ToolRun json = run({"backups", m_archive + ":2", "--json"});
    const Bytes before = readBytes(m_archive);
    const ToolRun restore = run({"restore", m_archive + ":2"});

    EXPECT_EQ(backups.exitStatus, 0) << backups.err;
    EXPECT_NE(backups.out.find("  holds no state \"Quick/Slot 2\" (kept before it was first saved)\n"),
              std::string::npos)
        << backups.out;
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find("\"absent_slot\": \"Quick/Slot 2\""), std::string::npos) << json.out;
    EXPECT_EQ(restore.exitStatus, 1);
    EXPECT_NE(restore.err.find("without a state \"Quick/Slot 2\""), std::string::npos) << restore.err;
    EXPECT_NE(restore.err.find("nothing was written"), std::string::npos) << restore.err;
    EXPECT_TRUE(readBytes(m_archive) == before);
}

// A colon in a file's name keeps working: an existing file is that file.
TEST_F(BsnesArchiveCli, AFileNameWithAColonIsThatFile)
{
    const std::string odd = m_games + "/odd:1.bsz";
    writeArchive(odd, {"Quick/Slot 3.bst"});
    const ToolRun show = run({"show", odd});
    EXPECT_EQ(show.exitStatus, 0) << show.err;
    EXPECT_EQ(show.out.rfind("format=bsnes (bsz)\nslot=Quick/Slot 3\n", 0), 0u) << show.out;
    const ToolRun slot = run({"show", odd + ":3"});
    EXPECT_EQ(slot.exitStatus, 0) << slot.err;
}

} // namespace
