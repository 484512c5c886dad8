// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The order of the steps that make a save last through a power cut, as the
// real disk sees them: every sync before the step that relies on it. And
// the pieces a repair after a kill relies on: the record locked by the save
// that writes it, the repair under the file's lock and from the backup the
// record names, backups never opened through a link, and no store folder
// that anybody else may write.
#include "real_states.h"
#include "sample_state.h"
#include "state/os/file_steps.h"
#include "state/store/backup_store.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_repair.h"
#include "state/transaction/save_state.h"
#include "state/transaction/write_journal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeBytes;

std::uint64_t inodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

struct Scratch {
    test::TempDir dir;
    std::string state = dir.path("slot.state");
    BackupStore store{dir.path("data/backups")};
};

// The steps one run took, and where in them to look.
class Steps {
public:
    template <typename Run>
    explicit Steps(Run run)
    {
        const FileStepWatch watch([this](const FileStepEvent& event) { m_events.push_back(event); });
        run();
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    /// The first step at or after `from` that `matches`; kNone when there is none.
    template <typename Matches>
    [[nodiscard]] std::size_t first(Matches matches, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < m_events.size(); ++i) {
            if (matches(m_events[i]))
                return i;
        }
        return kNone;
    }
    template <typename Matches>
    [[nodiscard]] std::size_t last(Matches matches) const
    {
        for (std::size_t i = m_events.size(); i-- > 0;) {
            if (matches(m_events[i]))
                return i;
        }
        return kNone;
    }
    [[nodiscard]] const FileStepEvent& at(std::size_t i) const { return m_events.at(i); }

    /// The file created by the step `created`: the one the next write after it goes to.
    [[nodiscard]] std::uint64_t createdInode(std::size_t created) const
    {
        const std::size_t write = first([](const FileStepEvent& e) { return e.step == FileStep::Write; }, created);
        return write == kNone ? 0 : m_events[write].inode;
    }

private:
    std::vector<FileStepEvent> m_events;
};

auto is(FileStep step, std::uint64_t inode)
{
    return [=](const FileStepEvent& e) { return e.step == step && e.inode == inode; };
}

auto created(std::string_view prefix)
{
    return [=](const FileStepEvent& e) { return e.step == FileStep::Create && e.name.starts_with(prefix); };
}

// The backup, the record and the file's own write, each synced before the
// step that counts on it being on the disk.
void expectJournalledOrder(const Steps& steps, const Scratch& scratch, std::uint64_t state)
{
    const std::uint64_t storeFolder = inodeOf(scratch.store.folderFor(scratch.state));
    const std::size_t firstWrite = steps.first(is(FileStep::Write, state));
    ASSERT_NE(firstWrite, Steps::kNone);

    const std::size_t copy = steps.first(created(".incomplete-"));
    ASSERT_NE(copy, Steps::kNone);
    const std::uint64_t backup = steps.createdInode(copy);
    const std::size_t named = steps.first([](const FileStepEvent& e) { return e.step == FileStep::Rename; }, copy);
    EXPECT_LT(steps.first(is(FileStep::Sync, backup), copy), named) << "the backup is named before it is synced";

    const std::size_t record = steps.first(created(std::string(BackupFolder::kRecordPrefix)));
    ASSERT_NE(record, Steps::kNone);
    const std::uint64_t recordFile = steps.createdInode(record);
    const std::size_t recordSynced = steps.first(is(FileStep::Sync, recordFile), record);
    const std::size_t namesSynced = steps.first(is(FileStep::Sync, storeFolder), recordSynced);
    EXPECT_LT(named, record);
    EXPECT_LT(recordSynced, firstWrite) << "the record is not on the disk before the file is written";
    EXPECT_LT(namesSynced, firstWrite) << "the record's and the backup's names are not on the disk first";

    const std::size_t lastWrite = steps.last(is(FileStep::Write, state));
    EXPECT_NE(steps.first(is(FileStep::Sync, state), lastWrite), Steps::kNone) << "the file is not synced after its last write";
}

TEST(DurablePath, ASaveInPlaceSyncsEachStepBeforeTheNext)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    SaveOptions options;
    options.backups = &scratch.store;
    const std::uint64_t state = inodeOf(scratch.state);
    const Steps steps([&] { ASSERT_TRUE(saveState(scratch.state, test::everything("7"), options).ok()); });
    expectJournalledOrder(steps, scratch, state);
}

TEST(DurablePath, ARestoreInPlaceSyncsEachStepBeforeTheNext)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    SaveOptions options;
    options.backups = &scratch.store;
    ASSERT_TRUE(saveState(scratch.state, test::everything("7"), options).ok());
    const BackupEntry backup = scratch.store.list(scratch.state).entries.front();
    const std::uint64_t state = inodeOf(scratch.state);
    const Steps steps([&] { ASSERT_TRUE(restoreState(scratch.state, scratch.store, backup).ok()); });
    expectJournalledOrder(steps, scratch, state);
}

TEST(DurablePath, ACompressedSaveSyncsTheNewFileBeforeTheSwapAndTheFolderAfter)
{
    Scratch scratch;
    writeBytes(scratch.state, test::realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state"));
    SaveOptions options;
    options.backups = &scratch.store;
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    const std::uint64_t folder = inodeOf(scratch.dir.path(""));
    const Steps steps([&] { ASSERT_TRUE(saveState(scratch.state, request, options).ok()); });

    const std::size_t made = steps.first(created(".slot.state.quelmar-"));
    ASSERT_NE(made, Steps::kNone);
    const std::uint64_t newFile = steps.createdInode(made);
    const std::size_t swapped = steps.first([](const FileStepEvent& e) { return e.step == FileStep::Exchange; });
    ASSERT_NE(swapped, Steps::kNone);
    EXPECT_EQ(steps.at(swapped).name, "slot.state");
    EXPECT_LT(steps.first(is(FileStep::Sync, newFile), made), swapped) << "the new file is swapped in unsynced";
    const std::size_t removed = steps.first([](const FileStepEvent& e) { return e.step == FileStep::Remove; }, swapped);
    ASSERT_NE(removed, Steps::kNone) << "the old file is left under its temporary name";
    EXPECT_NE(steps.first(is(FileStep::Sync, folder), removed), Steps::kNone) << "the folder is not synced after the swap";
}

// A compressed save killed at any step leaves the file old or new, and
// whatever hidden copy it left beside it goes at the next open.
TEST(DurablePath, ACompressedSaveKilledAtAnyStepLeavesNoHiddenCopyAfterTheNextOpen)
{
    const Bytes rzip = test::realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state");
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    int steps = 0;
    {
        Scratch dry;
        writeBytes(dry.state, rzip);
        SaveOptions options;
        options.backups = &dry.store;
        const FileStepWatch watch([&](const FileStepEvent&) { ++steps; });
        ASSERT_TRUE(saveState(dry.state, request, options).ok());
    }
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(steps));
        Scratch scratch;
        writeBytes(scratch.state, rzip);
        EXPECT_EXIT(
            {
                int seen = 0;
                const FileStepWatch watch([&](const FileStepEvent&) {
                    if (++seen == step)
                        std::raise(SIGKILL);
                });
                SaveOptions options;
                options.backups = &scratch.store;
                (void)saveState(scratch.state, request, options);
                std::_Exit(99);
            },
            testing::KilledBySignal(SIGKILL), "");
        (void)repairInterruptedSave(scratch.store, scratch.state);
        for (const auto& entry : fs::directory_iterator(scratch.dir.path("")))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".slot.state.quelmar-")) << entry.path();
        const Bytes now = readBytes(scratch.state);
        EXPECT_TRUE(now == rzip || !test::decompressed(now).empty());
    }
}

// ---------------------------------------------------------------------------
// The record of a save and the repair after a kill.

// The record's lock is what tells a live save from a killed one: while the
// save writes, its record must look live, or a repair at that moment would
// take it for abandoned.
TEST(SaveRecord, IsLockedByTheSaveThatWritesIt)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    SaveOptions options;
    options.backups = &scratch.store;
    const std::uint64_t state = inodeOf(scratch.state);
    int looked = 0;
    {
        const FileStepWatch watch([&](const FileStepEvent& event) {
            if (event.step != FileStep::Write || event.inode != state)
                return;
            const BackupFolder::Opening opening =
                scratch.store.openFolder(scratch.state, FolderCreation::Never, FolderAccess::Read);
            ASSERT_TRUE(opening.folder.has_value());
            const std::vector<std::string> records = opening.folder->namesStartingWith(BackupFolder::kRecordPrefix);
            ASSERT_EQ(records.size(), 1U);
            EXPECT_TRUE(recordIsLive(*opening.folder, records.front())) << "a live save's record looks abandoned";
            ++looked;
        });
        ASSERT_TRUE(saveState(scratch.state, test::everything("7"), options).ok());
    }
    EXPECT_GT(looked, 0);
}

TEST(SaveRepair, PutsBackTheBackupTheRecordNamesNotTheNewest)
{
    Scratch scratch;
    const Bytes before = sampleStateBytes();
    writeBytes(scratch.state, before);
    // A save of two regions that stopped after the first, as a kill leaves
    // it: the record stays, its lock gone.
    const ByteSpan first{kZsnesWramOffset + test::field("char1.level").address, {0x42}};
    const ByteSpan second{kZsnesWramOffset + test::field("char2.level").address, {0x43}};
    {
        OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadWrite);
        JournalStart started = beginWrite(scratch.store, *opened.file, scratch.state, {{first, second}, {}});
        ASSERT_TRUE(started.journal.has_value());
        ASSERT_TRUE(opened.file->writeAt(first.offset, first.bytes));
    }
    // A newer backup of the same file, kept since (a Save As over it, say).
    ASSERT_FALSE(scratch.store.keep(scratch.state, test::withBytesAt(before, 1, {0x99})).has_value());

    const SaveRepair repair = repairInterruptedSave(scratch.store, scratch.state);

    EXPECT_EQ(repair.outcome, RepairOutcome::PutBack);
    EXPECT_TRUE(readBytes(scratch.state) == before) << "not the backup the record names";
}

TEST(SaveRepair, WaitsForTheFilesLockAndTouchesNothingWithoutIt)
{
    Scratch scratch;
    const Bytes before = sampleStateBytes();
    writeBytes(scratch.state, before);
    const ByteSpan span{kZsnesWramOffset + test::field("char1.level").address, {0x42}};
    {
        OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadWrite);
        JournalStart started = beginWrite(scratch.store, *opened.file, scratch.state, {{span}, {}});
        ASSERT_TRUE(started.journal.has_value());
        ASSERT_TRUE(opened.file->writeAt(span.offset, span.bytes));
    }
    const Bytes halfSaved = readBytes(scratch.state);
    // Another program holds the file's lock: the repair must not go ahead.
    OpenedFile holder = openByteFile(scratch.state, OpenMode::ReadOnly);
    ASSERT_EQ(holder.file->lock(LockKind::Shared, std::chrono::milliseconds(0)), LockOutcome::Locked);

    const SaveRepair busy = repairInterruptedSave(scratch.store, scratch.state, std::chrono::milliseconds(50));
    EXPECT_EQ(busy.outcome, RepairOutcome::Failed);
    EXPECT_EQ(readBytes(scratch.state), halfSaved) << "repaired without the file's lock";

    holder.file->close();
    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::WasWhole);
}

// ---------------------------------------------------------------------------
// The store's folders and files.

// A link where a backup was, to a file of the user's with the very same
// bytes: only refusing the link itself tells it from the backup.
TEST(StoreFiles, ABackupSwappedForALinkIsNeverOpened)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    ASSERT_FALSE(scratch.store.keep(scratch.state, sampleStateBytes()).has_value());
    const BackupEntry entry = scratch.store.list(scratch.state).entries.front();
    const std::string twin = scratch.dir.path("twin.state");
    writeBytes(twin, sampleStateBytes());
    fs::remove(entry.path);
    fs::create_symlink(twin, entry.path);

    const BackupBytes read = scratch.store.read(entry);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error->reason.find("is a symbolic link, not a backup"), std::string::npos) << read.error->reason;
    EXPECT_FALSE(scratch.store.openChecked(entry).file);
}

// A sticky folder keeps others from renaming the user's names, not from
// adding their own: a backup could be planted in the store's own folders.
TEST(StoreFolders, OneThatOthersMayWriteIsRefusedEvenWhenSticky)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    ASSERT_FALSE(scratch.store.keep(scratch.state, sampleStateBytes()).has_value());
    const std::string folder = scratch.store.folderFor(scratch.state);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);

    const std::optional<FileError> refused = scratch.store.keep(scratch.state, sampleStateBytes());

    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->reason.find("can be written by other users (mode 1777)"), std::string::npos) << refused->reason;
    EXPECT_FALSE(scratch.store.list(scratch.state).ok());
}

// A compressed state is replaced by a new file, which would be the saving
// user's: another user's file is refused, by root too, as the README says.
TEST(CompressedSave, OfAnotherUsersFileIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Scratch scratch;
    const Bytes rzip = test::realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state");
    writeBytes(scratch.state, rzip);
    ASSERT_EQ(::chown(scratch.state.c_str(), 65534, 65534), 0);
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};

    const SaveResult result = saveState(scratch.state, request);

    ASSERT_TRUE(result.error.has_value());
    EXPECT_NE(result.error->reason.find("belongs to another user"), std::string::npos) << result.error->reason;
    EXPECT_EQ(readBytes(scratch.state), rzip);
    struct stat info {};
    ASSERT_EQ(::stat(scratch.state.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534U);
}

} // namespace
} // namespace quelmar
