// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A write that fails part-way through a save. Whichever write fails, the file
// must end as it began, and the user must hear about it; when even putting
// the old bytes back fails, the message must say the file may be damaged,
// and only then.
#include "sample_state.h"
#include "state/transaction/save_state.h"
#include "state/formats/state_diff.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmar {
namespace {

using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeSampleState;
using test::FailingWrites;

// Every field typed in with a value the sample does not hold, and every
// constant requested: the largest save there is.
SaveRequest fullSave()
{
    SaveRequest request;
    for (const Field* field : loadOrder()) {
        std::string text = "3";
        if (field->kind == FieldKind::SpellCode)
            text = "66-Hail";
        if (field->kind == FieldKind::Long)
            text = "-123456";
        request.edits.push_back({field, text, std::nullopt});
    }
    request.maxExperience = {true, true};
    request.killEnemy = {true, true, true};
    request.fillItemStorage = true;
    return request;
}

// The two regions of the largest save as 0-based offsets [offset, end): the
// party's and the battle's values with the experience fields and kill markers
// (positions 10710..11188), and the item storage (positions 22548..23057).
struct Region {
    std::int64_t offset;
    std::int64_t end;
};
constexpr Region kRegions[] = {{10709, 11188}, {22547, 23057}};

// Only the bytes that change are written, never a byte the file already
// holds: an emulator that rewrote the file in place since it was read
// would otherwise get bytes of the older file back over its own.
TEST(SaveFault, WritesOnlyTheBytesThatChangeAndSyncsOnce)
{
    const SavePlan plan = planSave(fullSave());
    ASSERT_GE(plan.writes.size(), 60U) << "54 typed fields, 2 experience fields, 3 kill markers, the item storage";
    const std::vector<std::uint8_t> before = sampleStateBytes();
    test::MemoryFile memory(before);
    FailingWrites file(memory, {});
    ASSERT_FALSE(applyWrites(file, writesInFile(plan.writes, kZsnesWramOffset), "memory").has_value());

    ASSERT_FALSE(file.writes().empty());
    for (const ByteSpan& written : file.writes()) {
        EXPECT_TRUE(std::ranges::any_of(kRegions, [&](const Region& region) {
            return written.offset >= region.offset && written.end() <= region.end;
        })) << "a write at " << written.offset << " lies outside the save's regions";
        for (std::size_t i = 0; i < written.bytes.size(); ++i) {
            EXPECT_NE(written.bytes[i], before[static_cast<std::size_t>(written.offset) + i])
                << "position " << written.offset + static_cast<std::int64_t>(i) + 1 << " is written unchanged";
        }
    }
    EXPECT_EQ(file.syncCount(), 1);
    std::vector<std::uint8_t> expected = before;
    for (const ByteWrite& write : writesInFile(plan.writes, kZsnesWramOffset))
        std::copy(write.bytes.begin(), write.bytes.end(), expected.begin() + write.offset);
    const std::vector<int> wrong = test::differingPositions(memory.bytes(), expected);
    EXPECT_TRUE(wrong.empty()) << "position " << wrong.front();
}

struct FaultCase {
    const char* name;
    bool landsInPart;
    bool restoringFails;
    bool undoSyncFails;
};

const FaultCase kFaultCases[] = {
    {"write_fails_cleanly", false, false, false},
    {"write_lands_in_part", true, false, false},
    {"restoring_fails_too", false, true, false},
    {"lands_in_part_and_restoring_fails", true, true, false},
    // The old bytes are back, but the disk did not confirm it: until it
    // does, it may still hold what the failed write left there.
    {"syncing_the_put_back_bytes_fails", true, false, true},
};

class SaveFaultTest : public testing::TestWithParam<FaultCase> {};

// Whichever region's write fails, the message says truthfully what the file
// holds: "left as it was" exactly when it reads back so and the bytes put
// back were synced.
TEST_P(SaveFaultTest, EveryFailingWriteIsReportedAsWhatTheFileHolds)
{
    const FaultCase& row = GetParam();
    const SavePlan plan = planSave(fullSave());
    test::TempDir dir;
    const std::string path = dir.path("state.zs1");
    for (int failing = 1; failing <= 2; ++failing) {
        SCOPED_TRACE("region " + std::to_string(failing) + " fails");
        writeSampleState(path);
        std::optional<FileError> error;
        bool everyWriteSynced = false;
        {
            OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
            ASSERT_NE(opened.file, nullptr) << opened.error;
            FailingWrites file(*opened.file, {.failingWrite = failing,
                                              .landsInPart = row.landsInPart,
                                              .laterWritesFail = row.restoringFails,
                                              .syncFails = row.undoSyncFails});
            error = applyWrites(file, writesInFile(plan.writes, kZsnesWramOffset), path);
            everyWriteSynced = file.syncCount() > 0 && file.writesBeforeLastSync() == file.writeCount();
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->path, path);
        EXPECT_NE(error->reason.find(FailingWrites::kReason), std::string::npos) << error->reason;

        // Nothing landed only when the first region failed without landing.
        const bool putBack = !row.restoringFails || (failing == 1 && !row.landsInPart);
        const bool leftAsItWas = putBack && !row.undoSyncFails;
        EXPECT_EQ(readBytes(path) == sampleStateBytes(), putBack);
        if (putBack) {
            EXPECT_TRUE(everyWriteSynced) << "the bytes put back were not synced";
        }
        EXPECT_EQ(error->fileUnchanged, leftAsItWas);
        EXPECT_EQ(error->reason.find("left as it was") != std::string::npos, leftAsItWas) << error->reason;
        EXPECT_EQ(error->reason.find("may hold part of this save") != std::string::npos, !putBack)
            << error->reason;
        EXPECT_EQ(error->reason.find("may not have reached the disk") != std::string::npos, row.undoSyncFails)
            << error->reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveFaultTest, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFault, OverlappingWritesAreAllUndone)
{
    // Two edits of the same field: the undo must put back the bytes from
    // before the save, not those the other edit left.
    SaveRequest request;
    request.edits = {test::edit("char1.hp_left", "1"), test::edit("char1.hp_left", "2"),
                     test::edit("char1.level", "3")};
    const SavePlan plan = planSave(request);
    ASSERT_TRUE(plan.ok());
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites file(memory, {.failingWrite = 1, .landsInPart = true});
    EXPECT_TRUE(applyWrites(file, writesInFile(plan.writes, kZsnesWramOffset), "memory").has_value());
    EXPECT_EQ(memory.bytes(), sampleStateBytes());
}

TEST(SaveFault, OneFailedRestoreDoesNotStopTheOthers)
{
    // The item storage's write lands in part and putting it back fails: the
    // first region must still be put back, so only the landed half differs.
    const SavePlan plan = planSave(fullSave());
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites file(memory, {.failingWrite = 2, .landsInPart = true, .failingRestore = 1});
    const std::optional<FileError> error = applyWrites(file, writesInFile(plan.writes, kZsnesWramOffset), "memory");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->reason.find("may hold part of this save"), std::string::npos) << error->reason;

    std::vector<std::uint8_t> expected = sampleStateBytes();
    const ByteSpan& failed = file.writes()[1];
    std::copy_n(failed.bytes.begin(), (failed.bytes.size() + 1) / 2, expected.begin() + failed.offset);
    const std::vector<int> wrong = test::differingPositions(memory.bytes(), expected);
    EXPECT_TRUE(wrong.empty()) << "position " << wrong.front() << " was not put back";
}

TEST(SaveFault, AFailedReadOfTheOldBytesWritesNothing)
{
    const SavePlan plan = planSave(fullSave());
    for (int failing = 1; failing <= 2; ++failing) {
        test::MemoryFile memory(sampleStateBytes());
        memory.failRead(failing);
        const std::optional<FileError> error = applyWrites(memory, writesInFile(plan.writes, kZsnesWramOffset), "/saves/party.zs1");
        ASSERT_TRUE(error.has_value()) << "read " << failing;
        EXPECT_EQ(error->path, "/saves/party.zs1");
        EXPECT_EQ(error->reason, "injected read failure; nothing was written");
        EXPECT_EQ(memory.writeCount(), 0);
        EXPECT_EQ(memory.bytes(), sampleStateBytes());
    }
}

struct DiskCase {
    const char* name;
    bool syncFails;
    bool closeFails;
    std::string_view reason;
};

const DiskCase kDiskCases[] = {
    {"sync_fails", true, false, FailingWrites::kSyncReason},
    // A network file system may report a failed write only when the file is closed.
    {"close_fails", false, true, FailingWrites::kCloseReason},
};

class SaveDiskTest : public testing::TestWithParam<DiskCase> {};

TEST_P(SaveDiskTest, SaysTheSaveMayNotHaveReachedTheDisk)
{
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites::Plan plan;
    plan.syncFails = GetParam().syncFails;
    plan.closeFails = GetParam().closeFails;
    FailingWrites file(memory, plan);
    const SaveResult result = commitAndClose(file, writesInFile(planSave(fullSave()).writes, kZsnesWramOffset), "memory");
    ASSERT_TRUE(result.error.has_value());
    EXPECT_FALSE(result.error->fileUnchanged);
    EXPECT_NE(result.error->reason.find(GetParam().reason), std::string::npos) << result.error->reason;
    EXPECT_NE(result.error->reason.find("may not have reached the disk"), std::string::npos) << result.error->reason;
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveDiskTest, testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFault, ASaveThatChangesNoByteWritesAndSyncsNothing)
{
    SaveRequest request;
    for (const Field* field : loadOrder())
        request.edits.push_back(unchangedEdit({field, *valuesOfFileBytes(sampleStateBytes())->valueOf(field->name)}));
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites file(memory, {});
    const SaveResult result = commitWrites(file, writesInFile(planSave(request).writes, kZsnesWramOffset), "memory");
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.changedBytes);
    EXPECT_EQ(file.writeCount(), 0);
    EXPECT_EQ(file.syncCount(), 0);
}

} // namespace
} // namespace quelmar
