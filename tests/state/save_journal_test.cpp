// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves and restores killed at every write (SIGKILL, which no program can
// hold off), then an open that puts the file right: it must end either as
// it was before the write or as the write meant to leave it, and the user
// hears which. Also what the next open does with a file that another
// program changed or replaced after the kill, and with records it must not
// touch.
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_repair.h"
#include "state/transaction/save_state.h"
#include "state/transaction/write_journal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeBytes;
using test::everything;

// Passes every call to another file, but kills the program at the n-th
// write (before it, or after its first half landed) or at the sync.
class KillingFile final : public ByteFile {
public:
    enum class When { BeforeWrite, HalfWayThroughWrite, AtSync };

    KillingFile(ByteFile& inner, When when, int write) : m_inner(inner), m_when(when), m_write(write) {}

    std::int64_t size() const override { return m_inner.size(); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override { return m_inner.readAt(offset, out); }
    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override
    {
        if (++m_writes == m_write && m_when != When::AtSync) {
            if (m_when == When::HalfWayThroughWrite)
                (void)m_inner.writeAt(offset, bytes.first(bytes.size() / 2));
            std::raise(SIGKILL);
        }
        return m_inner.writeAt(offset, bytes);
    }
    std::string lastError() const override { return m_inner.lastError(); }
    LockOutcome lock(LockKind kind, std::chrono::milliseconds wait) override { return m_inner.lock(kind, wait); }
    std::optional<FileIdentity> identity() override { return m_inner.identity(); }
    bool sync() override
    {
        if (m_when == When::AtSync)
            std::raise(SIGKILL);
        return m_inner.sync();
    }
    bool close() override { return m_inner.close(); }

private:
    ByteFile& m_inner;
    When m_when;
    int m_write;
    int m_writes = 0;
};

// A save state and its store in one scratch folder.
struct Scratch {
    test::TempDir dir;
    std::string state = dir.path("slot.zst");
    BackupStore store{dir.path("data/backups")};
};

Bytes saved(Bytes before, const SaveRequest& request)
{
    for (const ByteWrite& write : writesInFile(planSave(request).writes, kZsnesWramOffset))
        std::copy(write.bytes.begin(), write.bytes.end(), before.begin() + write.offset);
    return before;
}

// The sample grown with its own pattern to 2.5 MiB, so that a restore takes
// three writes of its largest piece.
Bytes longState(std::uint8_t mark)
{
    Bytes bytes = sampleStateBytes();
    bytes.resize(5 * BackupFolder::kCopyPiece / 2);
    for (std::size_t i = fixture::kSampleSize; i < bytes.size(); ++i)
        bytes[i] = fixture::patternByte(i);
    bytes[fixture::kSampleHeader.size()] = mark;
    bytes[bytes.size() - 1] = mark;
    return bytes;
}

std::vector<std::string> recordsIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(BackupFolder::kRecordPrefix) || name.starts_with(".incomplete-"))
            names.push_back(name);
    }
    return names;
}

[[noreturn]] void dieWithoutCore()
{
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    std::_Exit(99);
}

void withoutCoreFiles()
{
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
}

struct KillCase {
    const char* name;
    KillingFile::When when;
    int write;
    RepairOutcome outcome; ///< PutBack: as before; WasWhole: as meant
};

// ---------------------------------------------------------------------------
// A save of two regions, killed at each of its writes.

const KillCase kSaveKills[] = {
    {"before_the_first_region", KillingFile::When::BeforeWrite, 1, RepairOutcome::PutBack},
    {"half_way_through_the_first_region", KillingFile::When::HalfWayThroughWrite, 1, RepairOutcome::PutBack},
    {"between_the_regions", KillingFile::When::BeforeWrite, 2, RepairOutcome::PutBack},
    {"half_way_through_the_second_region", KillingFile::When::HalfWayThroughWrite, 2, RepairOutcome::PutBack},
    {"before_the_sync", KillingFile::When::AtSync, 0, RepairOutcome::WasWhole},
};

class KilledSave : public testing::TestWithParam<KillCase> {};

TEST_P(KilledSave, IsPutRightAtTheNextOpen)
{
    const KillCase& row = GetParam();
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    const SaveRequest request = everything("7");

    EXPECT_EXIT(
        {
            withoutCoreFiles();
            OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadWrite);
            KillingFile file(*opened.file, row.when, row.write);
            SaveOptions options;
            options.backups = &scratch.store;
            (void)commitWrites(file, writesInFile(planSave(request).writes, kZsnesWramOffset), scratch.state, options);
            dieWithoutCore();
        },
        testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(recordsIn(scratch.store.folderFor(scratch.state)).size(), 1U) << "no record of the killed save";

    const SaveRepair repair = repairInterruptedSave(scratch.store, scratch.state);
    EXPECT_EQ(repair.outcome, row.outcome);
    EXPECT_EQ(repair.backupNumber, 1U);
    const Bytes expected = row.outcome == RepairOutcome::WasWhole ? saved(sampleStateBytes(), request)
                                                                  : sampleStateBytes();
    const std::vector<int> wrong = test::differingPositions(readBytes(scratch.state), expected);
    EXPECT_TRUE(wrong.empty()) << "position " << wrong.front();
    EXPECT_TRUE(recordsIn(scratch.store.folderFor(scratch.state)).empty());
    EXPECT_EQ(repairMessage(repair, "slot.zst"),
              row.outcome == RepairOutcome::PutBack
                  ? "The last save to slot.zst was interrupted; it has been put back as it was before that save"
                  : "");

    // Nothing is left to do, and the next save goes ahead as usual.
    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::NothingToDo);
    SaveOptions options;
    options.backups = &scratch.store;
    ASSERT_TRUE(saveState(scratch.state, everything("8"), options).ok());
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledSave, testing::ValuesIn(kSaveKills),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A restore of a file three pieces long, killed at each of its writes.

const KillCase kRestoreKills[] = {
    {"before_the_first_piece", KillingFile::When::BeforeWrite, 1, RepairOutcome::PutBack},
    {"half_way_through_the_first_piece", KillingFile::When::HalfWayThroughWrite, 1, RepairOutcome::PutBack},
    {"before_the_second_piece", KillingFile::When::BeforeWrite, 2, RepairOutcome::PutBack},
    {"half_way_through_the_second_piece", KillingFile::When::HalfWayThroughWrite, 2, RepairOutcome::PutBack},
    {"before_the_last_piece", KillingFile::When::BeforeWrite, 3, RepairOutcome::PutBack},
    {"half_way_through_the_last_piece", KillingFile::When::HalfWayThroughWrite, 3, RepairOutcome::PutBack},
    {"before_the_sync", KillingFile::When::AtSync, 0, RepairOutcome::WasWhole},
};

class KilledRestore : public testing::TestWithParam<KillCase> {};

TEST_P(KilledRestore, IsPutRightAtTheNextOpen)
{
    const KillCase& row = GetParam();
    Scratch scratch;
    ASSERT_FALSE(scratch.store.keep(scratch.state, longState(1)).has_value());
    const BackupEntry backup = scratch.store.list(scratch.state).entries.front();
    writeBytes(scratch.state, longState(2));

    EXPECT_EXIT(
        {
            withoutCoreFiles();
            OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadWrite);
            KillingFile file(*opened.file, row.when, row.write);
            (void)commitRestore(file, scratch.store, backup, scratch.state);
            dieWithoutCore();
        },
        testing::KilledBySignal(SIGKILL), "");

    const SaveRepair repair = repairInterruptedSave(scratch.store, scratch.state);
    EXPECT_EQ(repair.outcome, row.outcome);
    EXPECT_TRUE(readBytes(scratch.state) == longState(row.outcome == RepairOutcome::WasWhole ? 1 : 2));
    EXPECT_TRUE(recordsIn(scratch.store.folderFor(scratch.state)).empty());
    // The backup restored and the copy from before the restore both stay.
    EXPECT_EQ(scratch.store.list(scratch.state).entries.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledRestore, testing::ValuesIn(kRestoreKills),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What the next open finds besides a half-written file.

// Leaves a save killed between its two regions, as KilledSave does.
void killBetweenTheRegions(Scratch& scratch, const SaveRequest& request)
{
    EXPECT_EXIT(
        {
            withoutCoreFiles();
            OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadWrite);
            KillingFile file(*opened.file, KillingFile::When::BeforeWrite, 2);
            SaveOptions options;
            options.backups = &scratch.store;
            (void)commitWrites(file, writesInFile(planSave(request).writes, kZsnesWramOffset), scratch.state, options);
            dieWithoutCore();
        },
        testing::KilledBySignal(SIGKILL), "");
}

struct AfterKillCase {
    const char* name;
    bool replaced;       ///< the emulator renamed a new file over the slot
    RepairOutcome outcome;
    const char* message;
};

const AfterKillCase kAfterKillCases[] = {
    {"written_again_in_place", false, RepairOutcome::LeftChanged,
     "The last save to slot.zst was interrupted, and another program has written to the file since, so it was left "
     "as it is; backup 1 holds it as it was before that save"},
    {"replaced_by_a_new_file", true, RepairOutcome::LeftReplaced,
     "The last save to slot.zst was interrupted, and another file has taken its name since, so that one was left "
     "as it is; backup 1 holds it as it was before that save"},
};

class AfterTheKill : public testing::TestWithParam<AfterKillCase> {};

// The emulator saved the slot again before the next open: its bytes stay,
// and the user learns where the file from before the killed save is.
TEST_P(AfterTheKill, AFileAnotherProgramWroteIsLeftAsItIs)
{
    const AfterKillCase& row = GetParam();
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    killBetweenTheRegions(scratch, everything("7"));
    const Bytes emulators = test::withBytesAt(sampleStateBytes(), 29, {0xEE});
    if (row.replaced) {
        writeBytes(scratch.state + ".new", emulators);
        fs::rename(scratch.state + ".new", scratch.state);
    } else {
        writeBytes(scratch.state, emulators);
    }

    const SaveRepair repair = repairInterruptedSave(scratch.store, scratch.state);
    EXPECT_EQ(repair.outcome, row.outcome);
    EXPECT_EQ(repairMessage(repair, "slot.zst"), row.message);
    EXPECT_TRUE(readBytes(scratch.state) == emulators);
    EXPECT_TRUE(recordsIn(scratch.store.folderFor(scratch.state)).empty()) << "the user was told once";
    EXPECT_TRUE(scratch.store.read(scratch.store.list(scratch.state).entries.front()).bytes == sampleStateBytes());
}

INSTANTIATE_TEST_SUITE_P(Rows, AfterTheKill, testing::ValuesIn(kAfterKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterruptedSave, ARecordOfAWriteStillUnderWayIsLeftAlone)
{
    // Another program's save is under way: it holds its record's lock.
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    killBetweenTheRegions(scratch, everything("7"));
    const std::string folder = scratch.store.folderFor(scratch.state);
    const std::string record = folder + "/" + recordsIn(folder).front();
    const int holder = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::NothingToDo);
    EXPECT_TRUE(fs::exists(record));
    ::close(holder);
    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::PutBack);
}

TEST(InterruptedSave, ARecordCutShortWhileItWasWrittenGoesQuietly)
{
    // The record is synced before the first write, so one cut short means
    // the save had not begun to write.
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    killBetweenTheRegions(scratch, everything("7"));
    fixture::writeSampleState(scratch.state);
    const std::string folder = scratch.store.folderFor(scratch.state);
    const std::string record = folder + "/" + recordsIn(folder).front();
    Bytes text = readBytes(record);
    text.resize(text.size() / 2);
    writeBytes(record, text);

    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::NothingToDo);
    EXPECT_TRUE(recordsIn(folder).empty());
}

TEST(InterruptedSave, ASaveBeforeTheFileIsPutRightIsRefused)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    killBetweenTheRegions(scratch, everything("7"));
    const Bytes halfSaved = readBytes(scratch.state);
    SaveOptions options;
    options.backups = &scratch.store;

    const SaveResult result = saveState(scratch.state, everything("9"), options);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_NE(result.error->reason.find("an earlier save to this file was interrupted"), std::string::npos)
        << result.error->reason;
    EXPECT_TRUE(readBytes(scratch.state) == halfSaved);
    // The copy the record needs outlives any pruning meanwhile.
    pruneBackups(scratch.store, scratch.state, 0);
    EXPECT_EQ(repairInterruptedSave(scratch.store, scratch.state).outcome, RepairOutcome::PutBack);
    EXPECT_TRUE(readBytes(scratch.state) == sampleStateBytes());
}

TEST(InterruptedSave, ADamagedCopyFromBeforeIsNeverWrittenBack)
{
    Scratch scratch;
    fixture::writeSampleState(scratch.state);
    killBetweenTheRegions(scratch, everything("7"));
    const Bytes halfSaved = readBytes(scratch.state);
    const BackupEntry before = scratch.store.list(scratch.state).entries.front();
    writeBytes(before.path, test::withBytesAt(sampleStateBytes(), 30000, {0x55}));

    const SaveRepair repair = repairInterruptedSave(scratch.store, scratch.state);
    EXPECT_EQ(repair.outcome, RepairOutcome::Failed);
    EXPECT_NE(repairMessage(repair, "slot.zst").find("damaged"), std::string::npos) << repairMessage(repair, "slot.zst");
    EXPECT_TRUE(readBytes(scratch.state) == halfSaved);
    // Trying again cannot mend the copy: the user is told once, and may
    // restore another backup.
    EXPECT_TRUE(recordsIn(scratch.store.folderFor(scratch.state)).empty());
}

// ---------------------------------------------------------------------------
// A signal during the backup's copy waits until the save is done, and leaves
// no temporary file behind.

class SignalDuringCopy final : public BackupDisk {
public:
    explicit SignalDuringCopy(int signal) : m_signal(signal) {}
    int makeFolder(int parentFd, const std::string& name) override { return m_inner.makeFolder(parentFd, name); }
    int createNew(int folderFd, const std::string& name, int& fd) override
    {
        return m_inner.createNew(folderFd, name, fd);
    }
    int write(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) override
    {
        std::raise(m_signal);
        return m_inner.write(fd, bytes, written);
    }
    int sync(int fd) override { return m_inner.sync(fd); }
    int renameNoReplace(int folderFd, const std::string& from, const std::string& to) override
    {
        return m_inner.renameNoReplace(folderFd, from, to);
    }

private:
    BackupDisk& m_inner = systemBackupDisk();
    int m_signal;
};

TEST(InterruptedSave, ASignalDuringTheBackupsCopyWaitsForTheSave)
{
    for (const int signal : {SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(signal);
        Scratch scratch;
        fixture::writeSampleState(scratch.state);
        const SaveRequest request = everything("4");
        EXPECT_EXIT(
            {
                withoutCoreFiles();
                SignalDuringCopy disk(signal);
                BackupStore store(scratch.store.root(), disk);
                SaveOptions options;
                options.backups = &store;
                (void)saveState(scratch.state, request, options);
                dieWithoutCore();
            },
            testing::KilledBySignal(signal), "");
        EXPECT_TRUE(readBytes(scratch.state) == saved(sampleStateBytes(), request));
        EXPECT_TRUE(recordsIn(scratch.store.folderFor(scratch.state)).empty());
        EXPECT_EQ(scratch.store.list(scratch.state).entries.size(), 1U);
    }
}

} // namespace
} // namespace quelmar
