// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Save As copies the open save state onto another file; a file it replaces
// is kept in that file's own history first, as a save keeps the file it
// changes, or nothing is written.
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/transaction/state_copy.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

enum class Target { Missing, Empty, Other, Same, TheSourceItself };

struct CopyCase {
    const char* name;
    Target target;
    bool storeBlocked; ///< the backups folder's place is taken by a file
    bool copied;       ///< the target holds the source afterwards
    int backups;       ///< backups of the target afterwards
};

const CopyCase kCopyCases[] = {
    {"new_file", Target::Missing, false, true, 0},
    {"empty_file", Target::Empty, false, true, 0},
    {"other_save_state", Target::Other, false, true, 1},
    {"same_bytes_already", Target::Same, false, true, 0},
    {"onto_itself", Target::TheSourceItself, false, true, 0},
    {"other_save_state_without_room_for_its_backup", Target::Other, true, false, 0},
    {"new_file_without_room_for_backups", Target::Missing, true, true, 0},
};

// The sample with another level, as another slot would hold.
Bytes otherState()
{
    Bytes bytes = fixture::sampleStateBytes();
    bytes[10710 - 1] = 7;
    return bytes;
}

class CopyState : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyState, KeepsWhatItReplacesOrWritesNothing)
{
    const CopyCase& row = GetParam();
    test::TempDir dir;
    const std::string root = dir.path("data/quelmar-editor/backups");
    const std::string source = dir.path("slot.zst");
    const std::string target = row.target == Target::TheSourceItself ? source : dir.path("slot.zs1");
    fixture::writeSampleState(source);
    Bytes before;
    switch (row.target) {
    case Target::Missing:
    case Target::TheSourceItself:
        break;
    case Target::Empty:
        fixture::writeBytes(target, {});
        break;
    case Target::Other:
        fixture::writeBytes(target, before = otherState());
        break;
    case Target::Same:
        fixture::writeSampleState(target);
        break;
    }
    if (row.storeBlocked) {
        fs::create_directories(dir.path("data"));
        fixture::writeBytes(dir.path("data/quelmar-editor"), {1});
    }
    BackupStore store(root);

    const std::optional<FileError> error = copyStateFile(source, target, &store);

    if (row.copied) {
        EXPECT_FALSE(error.has_value()) << error->reason;
        EXPECT_EQ(fixture::readBytes(target), fixture::sampleStateBytes());
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->problem, FileProblem::BackupFailed);
        EXPECT_EQ(error->path, target);
        EXPECT_NE(error->reason.find("nothing was written"), std::string::npos) << error->reason;
        EXPECT_EQ(fixture::readBytes(target), before);
    }
    const std::vector<BackupEntry> backups = store.list(target).entries;
    ASSERT_EQ(static_cast<int>(backups.size()), row.backups);
    if (!backups.empty()) {
        EXPECT_EQ(store.read(backups.front()).bytes, before);
    }
    EXPECT_TRUE(store.list(source).entries.empty() || target == source);
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyState, testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
