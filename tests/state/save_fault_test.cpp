// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A write that fails part-way through a save. Whichever write fails, the file
// must end as it began, and the user must hear about it; when even putting
// the old bytes back fails, the message must say the file may be damaged.
#include "sample_state.h"
#include "state/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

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

struct FaultCase {
    const char* name;
    bool landsInPart;
    bool restoringFails;
};

const FaultCase kFaultCases[] = {
    {"write_fails_cleanly", false, false},
    {"write_lands_in_part", true, false},
    {"restoring_fails_too", false, true},
    {"lands_in_part_and_restoring_fails", true, true},
};

class SaveFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(SaveFaultTest, EveryFailingWriteIsReported)
{
    const FaultCase& row = GetParam();
    const SavePlan plan = planSave(fullSave());
    ASSERT_TRUE(plan.ok());
    const int writeCount = static_cast<int>(plan.writes.size());
    ASSERT_GE(writeCount, 60) << "54 typed fields, 2 experience fields, 3 kill markers, the item storage";

    test::TempDir dir;
    const std::string path = dir.path("state.zs1");
    for (int failing = 1; failing <= writeCount; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " of " + std::to_string(writeCount) + " fails");
        writeSampleState(path);
        std::optional<FileError> error;
        {
            OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
            ASSERT_NE(opened.file, nullptr) << opened.error;
            FailingWrites file(*opened.file, {failing, row.landsInPart, row.restoringFails, 0});
            error = applyWrites(file, plan.writes, path);
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->path, path);
        EXPECT_NE(error->reason.find(FailingWrites::kReason), std::string::npos) << error->reason;
        const bool damaged = error->reason.find("may hold part of this save") != std::string::npos;
        if (row.restoringFails) {
            EXPECT_TRUE(damaged) << error->reason;
        } else {
            EXPECT_FALSE(damaged) << error->reason;
            ASSERT_EQ(readBytes(path), sampleStateBytes());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveFaultTest, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFault, TheFullSaveSucceedsWhenNoWriteFails)
{
    // Shows that the loop above reached every write: one more and nothing fails.
    const SavePlan plan = planSave(fullSave());
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites file(memory, {static_cast<int>(plan.writes.size()) + 1, false, false, 0});
    EXPECT_FALSE(applyWrites(file, plan.writes, "memory").has_value());
    EXPECT_EQ(file.writeCount(), static_cast<int>(plan.writes.size()));
    EXPECT_NE(memory.bytes(), sampleStateBytes());
}

TEST(SaveFault, OverlappingWritesAreAllUndone)
{
    // Two edits of the same field: each undo must put back the bytes from
    // before the save, not those the other edit left.
    SaveRequest request;
    request.edits = {test::edit("char1.hp_left", "1"), test::edit("char1.hp_left", "2"),
                     test::edit("char1.level", "3")};
    const SavePlan plan = planSave(request);
    ASSERT_TRUE(plan.ok());
    for (int failing = 1; failing <= static_cast<int>(plan.writes.size()); ++failing) {
        test::MemoryFile memory(sampleStateBytes());
        FailingWrites file(memory, {failing, true, false, 0});
        EXPECT_TRUE(applyWrites(file, plan.writes, "memory").has_value());
        EXPECT_EQ(memory.bytes(), sampleStateBytes()) << "write " << failing << " failed";
    }
}

TEST(SaveFault, OneFailedRestoreDoesNotStopTheOthers)
{
    // The failed write is undone first; when that undo fails, every earlier
    // write must still be undone, so only the failed write's bytes can differ.
    const SavePlan plan = planSave(fullSave());
    for (int failing = 1; failing <= static_cast<int>(plan.writes.size()); ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " fails");
        test::MemoryFile memory(sampleStateBytes());
        FailingWrites file(memory, {failing, true, false, 1});
        const std::optional<FileError> error = applyWrites(file, plan.writes, "memory");
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->reason.find("may hold part of this save"), std::string::npos) << error->reason;

        std::vector<std::uint8_t> expected = sampleStateBytes();
        const ByteWrite& failed = plan.writes[static_cast<std::size_t>(failing - 1)];
        const std::size_t landed = (failed.bytes.size() + 1) / 2;
        std::copy_n(failed.bytes.begin(), landed, expected.begin() + failed.offset);
        const std::vector<int> wrong = test::differingPositions(memory.bytes(), expected);
        EXPECT_TRUE(wrong.empty()) << "position " << wrong.front() << " was not put back";
    }
}

TEST(SaveFault, AFailedReadOfTheOldBytesWritesNothing)
{
    const SavePlan plan = planSave(fullSave());
    for (int failing = 1; failing <= 2; ++failing) {
        test::MemoryFile memory(sampleStateBytes());
        memory.failRead(failing);
        const std::optional<FileError> error = applyWrites(memory, plan.writes, "/saves/party.zs1");
        ASSERT_TRUE(error.has_value()) << "read " << failing;
        EXPECT_EQ(error->path, "/saves/party.zs1");
        EXPECT_EQ(error->reason, "injected read failure");
        EXPECT_EQ(memory.writeCount(), 0);
        EXPECT_EQ(memory.bytes(), sampleStateBytes());
    }
}

} // namespace
} // namespace quelmar
