// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a save must survive besides a failing disk: a signal in the middle,
// another program writing at the same time or holding the file, a file cut
// short after it was opened, and a file the emulator saved again since the
// editor loaded it.
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"
#include "state/formats/state_diff.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace quelmar {
namespace {

using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeSampleState;
using test::everything;
using test::FailingWrites;
using namespace std::chrono_literals;

// The file `before` with the whole of a save laid over it.
std::vector<std::uint8_t> saved(std::vector<std::uint8_t> before, const SaveRequest& request)
{
    for (const ByteWrite& write : writesInFile(planSave(request).writes, kZsnesWramOffset))
        std::copy(write.bytes.begin(), write.bytes.end(), before.begin() + write.offset);
    return before;
}

// A copy of the sample in a folder of its own.
struct SampleFile {
    test::TempDir dir;
    std::string path = dir.path("state.zs1");

    SampleFile() { writeSampleState(path); }
};

// Another open of the same file holding a lock, as another program would:
// an open-file-description lock, or a BSD lock (flock) as some programs take.
class LockHolder {
public:
    LockHolder(const std::string& path, LockKind kind, bool bsd = false)
        : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        if (bsd) {
            m_locked = m_fd >= 0 && ::flock(m_fd, kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) == 0;
            return;
        }
        struct flock request {};
        request.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
        request.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &request) == 0;
    }
    ~LockHolder() { ::close(m_fd); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    [[nodiscard]] bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

SaveOptions waitingFor(std::chrono::milliseconds wait)
{
    SaveOptions options;
    options.lockWait = wait;
    return options;
}

FailingWrites::Plan runningBeforeWrites(std::function<void(int)> hook, int failingWrite = 0)
{
    FailingWrites::Plan plan;
    plan.failingWrite = failingWrite;
    plan.beforeWrite = std::move(hook);
    return plan;
}

// The steps of a save a signal can arrive in: its two writes, then the sync.
constexpr int kSyncStep = 3;

// In a child process: a save during whose step `during` the signal arrives.
// The child must end by the signal, after the save; what it writes to its
// standard error after raising the signal shows that the signal waited.
[[noreturn]] void saveRaisingSignal(const std::string& path, const SaveRequest& request, int during, int signal)
{
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
    const auto raise = [signal] {
        std::raise(signal);
        std::fputs("the signal waited\n", stderr);
    };
    FailingWrites::Plan plan = runningBeforeWrites([&](int write) {
        if (write == during)
            raise();
    });
    plan.beforeSync = [&] {
        if (during == kSyncStep)
            raise();
    };
    FailingWrites file(*opened.file, std::move(plan));
    (void)applyWrites(file, writesInFile(planSave(request).writes, kZsnesWramOffset), path);
    // Only reached if the signal did not act once the save was done.
    std::_Exit(0);
}

// ---------------------------------------------------------------------------
// Signals: Ctrl-C, a kill, a hang-up, a closed terminal, or any other signal
// that ends a program arriving during any write of a save, or its sync,
// waits until the save is complete, then ends the program.

struct SignalCase {
    const char* name;
    int signal;
};

const SignalCase kSignalCases[] = {
    {"interrupt", SIGINT}, {"terminate", SIGTERM}, {"hang_up", SIGHUP}, {"quit", SIGQUIT},
    // Signals that end a program by default, though no user means them to stop a save.
    {"user_signal", SIGUSR1}, {"alarm", SIGALRM}, {"cpu_time_limit", SIGXCPU}};

class SaveSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SaveSignalTest, WaitsUntilEveryRegionIsWrittenAndSynced)
{
    const SaveRequest request = everything("7");
    test::TempDir dir;
    const std::string path = dir.path("state.zs1");
    for (int during = 1; during <= kSyncStep; ++during) {
        SCOPED_TRACE(during == kSyncStep ? std::string("signal raised during the sync")
                                         : "signal raised during write " + std::to_string(during));
        writeSampleState(path);
        EXPECT_EXIT(saveRaisingSignal(path, request, during, GetParam().signal),
                    testing::KilledBySignal(GetParam().signal), "the signal waited");
        const std::vector<int> wrong = test::differingPositions(readBytes(path), saved(sampleStateBytes(), request));
        EXPECT_TRUE(wrong.empty()) << "position " << wrong.front() << " was not saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveSignalTest, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// One writer at a time.

TEST(SaveLock, AnotherSaveInTheMiddleOfOneIsToldTheFileIsInUse)
{
    const SampleFile sample;
    const std::string& path = sample.path;
    const SaveRequest first = everything("5");
    const SaveRequest second = everything("9");

    SaveResult interrupting;
    OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
    FailingWrites file(*opened.file, runningBeforeWrites([&](int write) {
                           if (write == 1)
                               interrupting = saveState(path, second, waitingFor(0ms));
                       }));
    ASSERT_TRUE(commitWrites(file, writesInFile(planSave(first).writes, kZsnesWramOffset), path).ok());
    ASSERT_TRUE(opened.file->close());

    ASSERT_TRUE(interrupting.error.has_value());
    EXPECT_EQ(interrupting.error->problem, FileProblem::InUse);
    EXPECT_TRUE(interrupting.error->fileUnchanged);
    EXPECT_NE(interrupting.error->reason.find("another program is using the file"), std::string::npos);
    EXPECT_EQ(readBytes(path), saved(sampleStateBytes(), first));
}

TEST(SaveLock, AFailedSaveNeverUndoesAnotherOne)
{
    // The first save's item storage write fails; while it is under way the
    // second save must wait, and run only after the first has put its old
    // bytes back, so that the second save is what the file ends with.
    const SampleFile sample;
    const std::string& path = sample.path;
    const SaveRequest second = everything("9");

    std::thread secondSave;
    SaveResult secondResult;
    std::optional<FileError> firstError;
    {
        OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
        FailingWrites file(*opened.file, runningBeforeWrites(
                                             [&](int write) {
                                                 if (write == 1)
                                                     secondSave = std::thread([&] { secondResult = saveState(path, second); });
                                             },
                                             2));
        firstError = applyWrites(file, writesInFile(planSave(everything("5")).writes, kZsnesWramOffset), path);
    } // closing the first save's descriptor lets the second one in
    secondSave.join();

    ASSERT_TRUE(firstError.has_value());
    EXPECT_NE(firstError->reason.find("left as it was"), std::string::npos) << firstError->reason;
    ASSERT_TRUE(secondResult.ok()) << secondResult.error->reason;
    EXPECT_EQ(readBytes(path), saved(sampleStateBytes(), second));
}

TEST(SaveLock, SavesAtOnceEachLandWhole)
{
    test::TempDir dir;
    const std::string path = dir.path("state.zs1");
    const SaveRequest requests[] = {everything("3"), everything("4")};
    const std::vector<std::uint8_t> outcomes[] = {saved(sampleStateBytes(), requests[0]),
                                                  saved(sampleStateBytes(), requests[1])};
    for (int round = 0; round < 50; ++round) {
        writeSampleState(path);
        SaveResult results[2];
        std::thread other([&] { results[1] = saveState(path, requests[1]); });
        results[0] = saveState(path, requests[0]);
        other.join();
        ASSERT_TRUE(results[0].ok() && results[1].ok()) << "round " << round;
        const std::vector<std::uint8_t> now = readBytes(path);
        ASSERT_TRUE(now == outcomes[0] || now == outcomes[1]) << "round " << round << ": the saves were mixed";
    }
}

struct HeldLockCase {
    const char* name;
    LockKind held;
    bool bsd;
    bool loadWaitsTooLong;
};

const HeldLockCase kHeldLockCases[] = {
    {"another_writer", LockKind::Exclusive, false, true},
    {"a_reader", LockKind::Shared, false, false},
    {"a_writer_with_flock", LockKind::Exclusive, true, true},
    {"a_reader_with_flock", LockKind::Shared, true, false},
};

class HeldLockTest : public testing::TestWithParam<HeldLockCase> {};

TEST_P(HeldLockTest, RefusesTheSaveAsInUseAndWritesNothing)
{
    const SampleFile sample;
    const std::string& path = sample.path;
    const LockHolder holder(path, GetParam().held, GetParam().bsd);
    ASSERT_TRUE(holder.locked());

    const SaveResult result = saveState(path, everything("1"), waitingFor(50ms));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->problem, FileProblem::InUse);
    EXPECT_EQ(result.error->path, path);
    EXPECT_NE(result.error->reason.find("nothing was written"), std::string::npos) << result.error->reason;
    EXPECT_EQ(readBytes(path), sampleStateBytes());

    const LoadResult loaded = loadState(path, 50ms);
    EXPECT_EQ(loaded.ok(), !GetParam().loadWaitsTooLong);
    if (!loaded.ok()) {
        EXPECT_EQ(loaded.error->problem, FileProblem::InUse);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldLockTest, testing::ValuesIn(kHeldLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A file cut short after it was opened is measured again under the lock.

struct CutCase {
    const char* name;
    std::int64_t length;
    FileProblem problem;
};

const CutCase kCutCases[] = {
    {"below_a_save_state", 11000, FileProblem::Other},
    {"into_the_item_storage", 20000, FileProblem::TooShortForItemStorage},
};

class CutShortTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutShortTest, IsRefusedNotExtended)
{
    const SampleFile sample;
    const std::string& path = sample.path;
    OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
    ASSERT_NE(opened.file, nullptr);
    ASSERT_EQ(::truncate(path.c_str(), GetParam().length), 0);

    const std::optional<FileError> error = applyWrites(*opened.file, writesInFile(planSave(everything("2")).writes, kZsnesWramOffset), path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->problem, GetParam().problem);
    EXPECT_NE(error->reason.find("too short"), std::string::npos) << error->reason;
    std::vector<std::uint8_t> expected = sampleStateBytes();
    expected.resize(static_cast<std::size_t>(GetParam().length));
    EXPECT_EQ(readBytes(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CutShortTest, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutShort, AReadPastTheNewEndFailsInsteadOfWaiting)
{
    const SampleFile sample;
    const std::string& path = sample.path;
    OpenedFile opened = openByteFile(path, OpenMode::ReadOnly);
    ASSERT_NE(opened.file, nullptr);
    ASSERT_EQ(::truncate(path.c_str(), 11000), 0);
    std::vector<std::uint8_t> bytes(452);
    EXPECT_FALSE(opened.file->readAt(10709, bytes));
    EXPECT_EQ(opened.file->lastError(), "the file ended early");
}

// ---------------------------------------------------------------------------
// A program that takes no lock changes the file in the middle of a save: it
// cuts it short, renames a new file over it, removes it, or writes past its
// end. The save never grows a file cut short, and says what happened and
// where its values went instead of succeeding.

enum class Meddling { CutShort, Replaced, Removed, Grown };

struct MeddlingCase {
    const char* name;
    Meddling meddling;
    const char* mention;
};

const MeddlingCase kMeddlingCases[] = {
    {"cut_short_after_the_first_region", Meddling::CutShort, "cut the file short during this save (from 274432 to 20000 bytes)"},
    {"replaced_by_a_new_file", Meddling::Replaced, "replaced the file with a new one during this save"},
    {"removed", Meddling::Removed, "removed or renamed the file during this save"},
    {"written_past_its_end", Meddling::Grown, "its length changed from 274432 to 274442 bytes"},
};

class MeddlingTest : public testing::TestWithParam<MeddlingCase> {};

TEST_P(MeddlingTest, IsReportedAsAFailureAndNeverGrowsTheFile)
{
    const MeddlingCase& row = GetParam();
    const SampleFile sample;
    const std::string& path = sample.path;
    const std::vector<std::uint8_t> emulators = test::withBytesAt(sampleStateBytes(), 29, {0xEE});
    const auto meddle = [&](int write) {
        if (write != 1)
            return;
        switch (row.meddling) {
        case Meddling::CutShort:
            ASSERT_EQ(::truncate(path.c_str(), 20000), 0);
            break;
        case Meddling::Replaced:
            fixture::writeBytes(path + ".new", emulators);
            std::filesystem::rename(path + ".new", path);
            break;
        case Meddling::Removed:
            std::filesystem::remove(path);
            break;
        case Meddling::Grown:
            std::filesystem::resize_file(path, fixture::kSampleSize + 10);
            break;
        }
    };
    SaveResult result;
    {
        OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
        FailingWrites file(*opened.file, runningBeforeWrites(meddle));
        result = commitWrites(file, writesInFile(planSave(everything("6")).writes, kZsnesWramOffset), path);
    }
    ASSERT_TRUE(result.error.has_value()) << "reported as saved";
    // A file renamed over the name was never opened: it is as its program wrote it.
    EXPECT_EQ(result.error->fileUnchanged, row.meddling == Meddling::Replaced);
    EXPECT_NE(result.error->reason.find(row.mention), std::string::npos) << result.error->reason;
    EXPECT_NE(result.error->reason.find("another program, which took no lock,"), std::string::npos);
    if (row.meddling == Meddling::CutShort) {
        EXPECT_EQ(std::filesystem::file_size(path), 20000U) << "the file was grown again";
    }
    if (row.meddling == Meddling::Replaced) {
        EXPECT_EQ(readBytes(path), emulators) << "the new file was written into";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeddlingTest, testing::ValuesIn(kMeddlingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file system that keeps no locks: the save goes ahead, and says so.
class WithoutLocks final : public ByteFile {
public:
    explicit WithoutLocks(ByteFile& inner) : m_inner(inner) {}
    std::int64_t size() const override { return m_inner.size(); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override { return m_inner.readAt(offset, out); }
    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override
    {
        return m_inner.writeAt(offset, bytes);
    }
    std::string lastError() const override { return m_inner.lastError(); }
    LockOutcome lock(LockKind, std::chrono::milliseconds) override { return LockOutcome::NotSupported; }
    std::optional<FileIdentity> identity() override { return m_inner.identity(); }
    bool sync() override { return m_inner.sync(); }

private:
    ByteFile& m_inner;
};

TEST(SaveLock, AFileSystemWithoutLocksSavesAndSaysSo)
{
    const SampleFile sample;
    OpenedFile opened = openByteFile(sample.path, OpenMode::ReadWrite);
    WithoutLocks file(*opened.file);
    const SaveResult result = commitWrites(file, writesInFile(planSave(everything("5")).writes, kZsnesWramOffset), sample.path);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.unlocked);
    EXPECT_EQ(readBytes(sample.path), saved(sampleStateBytes(), everything("5")));

    OpenedFile locking = openByteFile(sample.path, OpenMode::ReadWrite);
    EXPECT_FALSE(commitWrites(*locking.file, writesInFile(planSave(everything("6")).writes, kZsnesWramOffset), sample.path).unlocked);
}

// The bytes put back after a failed write must reach the disk before the
// message says the file was left as it was.
TEST(SaveFaultUndo, AnUndoThatCannotBeSyncedIsNotCalledLeftAsItWas)
{
    test::MemoryFile memory(sampleStateBytes());
    FailingWrites::Plan plan;
    plan.failingWrite = 2;
    plan.syncFails = true;
    FailingWrites file(memory, plan);
    const std::optional<FileError> error = applyWrites(file, writesInFile(planSave(everything("3")).writes, kZsnesWramOffset), "memory");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->fileUnchanged);
    EXPECT_EQ(error->reason.find("left as it was"), std::string::npos) << error->reason;
    EXPECT_NE(error->reason.find("syncing them failed too"), std::string::npos) << error->reason;
}

// ---------------------------------------------------------------------------
// A file far larger than any save state (a disk image, a sparse file) is
// refused before a byte of it is read or copied.

TEST(TooLarge, IsRefusedBeforeAnythingIsReadOrKept)
{
    const SampleFile sample;
    ASSERT_EQ(::truncate(sample.path.c_str(), std::int64_t{5} << 30), 0) << "a sparse file of 5 GiB";
    const std::string reason = "the file is 5368709120 bytes long, larger than any save state (at most 67108864 bytes)";

    const LoadResult loaded = loadState(sample.path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error->reason, reason);

    BackupStore store(sample.dir.path("backups"));
    SaveOptions options;
    options.backups = &store;
    const SaveResult result = saveState(sample.path, everything("1"), options);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->reason, reason + "; nothing was written");
    EXPECT_TRUE(store.list(sample.path).entries.empty());
}

// ---------------------------------------------------------------------------
// A file saved again by another program since it was loaded.

TEST(ChangedOnDisk, ASaveOverNewerValuesIsHeldBackWithWhatTheFileHoldsNow)
{
    const SampleFile sample;
    const std::string& path = sample.path;
    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok());

    // The emulator saves again: a level changes, and so do bytes between fields.
    std::vector<std::uint8_t> newer = test::withBytesAt(sampleStateBytes(), 10710, {9});
    newer = test::withBytesAt(newer, 10711, {0xAB});
    fixture::writeBytes(path, newer);

    const SaveRequest request = everything("6");
    SaveOptions options;
    options.expected = &loaded.values;
    const SaveResult held = saveState(path, request, options);
    EXPECT_FALSE(held.ok());
    EXPECT_FALSE(held.error.has_value());
    ASSERT_TRUE(held.changedOnDisk.has_value());
    const std::vector<FieldChange> changes = changedFields(loaded.values, *held.changedOnDisk);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].field->name, "char1.level");
    EXPECT_EQ(changes[0].to, 9);
    EXPECT_EQ(readBytes(path), newer);

    // Saving over the values now shown writes, and keeps the bytes between fields.
    options.expected = &*held.changedOnDisk;
    const SaveResult written = saveState(path, request, options);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(readBytes(path), saved(newer, request));
}

class ChangedFieldTest : public testing::TestWithParam<const Field*> {};

// Whichever single field the emulator changed, the spell slots and gold
// included, the save stops, names that field alone and writes nothing.
TEST_P(ChangedFieldTest, AnyOneFieldChangedOnDiskHoldsTheSaveBack)
{
    const Field& field = *GetParam();
    const StateValues loaded = *valuesOfFileBytes(sampleStateBytes());
    std::vector<std::uint8_t> newer = sampleStateBytes();
    newer[static_cast<std::size_t>(field.offset())] ^= 0x01;
    test::MemoryFile file(newer);
    SaveOptions options;
    options.expected = &loaded;

    const SaveResult result = commitWrites(file, writesInFile(planSave(everything("6")).writes, kZsnesWramOffset), "memory", options);
    EXPECT_FALSE(result.error.has_value());
    ASSERT_TRUE(result.changedOnDisk.has_value()) << "the save went ahead";
    const std::vector<FieldChange> changes = changedFields(loaded, *result.changedOnDisk);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].field, &field);
    EXPECT_EQ(file.writeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryField, ChangedFieldTest, testing::ValuesIn(loadOrder()), [](const auto& info) {
    std::string name = info.param->name;
    std::ranges::replace(name, '.', '_');
    return name;
});

// ---------------------------------------------------------------------------
// Whether a save would change what a load read.

struct ChangeCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> edits;
    bool maxExperience;
    bool killEnemy2;
    bool fillItems;
    bool alreadyHeld; ///< the file already holds the constants asked for
    bool changes;
};

const ChangeCase kChangeCases[] = {
    {"nothing", {}, false, false, false, false, false},
    {"same_level", {{"char1.level", "42"}}, false, false, false, false, false},
    {"same_level_written_otherwise", {{"char1.level", "042"}}, false, false, false, false, false},
    {"other_level", {{"char1.level", "43"}}, false, false, false, false, true},
    {"spell_entry_of_its_code", {{"char1.spell1", "1-Fire 1"}}, false, false, false, false, false},
    {"other_spell", {{"char1.spell1", "2-Fire 2"}}, false, false, false, false, true},
    {"max_experience", {}, true, false, false, false, true},
    {"max_experience_already_there", {}, true, false, false, true, false},
    {"kill_enemy_2", {}, false, true, false, false, true},
    {"kill_enemy_2_already_there", {}, false, true, false, true, false},
    {"fill_items", {}, false, false, true, false, true},
    {"fill_items_already_there", {}, false, false, true, true, false},
};

class PlanChangesTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(PlanChangesTest, ComparesWithTheBytesALoadRead)
{
    const ChangeCase& row = GetParam();
    SaveRequest request;
    for (const auto& [name, text] : row.edits)
        request.edits.push_back(test::edit(name, text));
    request.maxExperience = {row.maxExperience, false};
    request.killEnemy = {false, row.killEnemy2, false};
    request.fillItemStorage = row.fillItems;
    const SavePlan plan = planSave(request);
    ASSERT_TRUE(plan.ok());

    std::vector<std::uint8_t> bytes = sampleStateBytes();
    if (row.alreadyHeld)
        bytes = saved(bytes, request);
    test::MemoryFile file(bytes);
    const LoadResult loaded = loadState(file, "memory");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(planChangesBytes(plan, loaded.bytesRead), row.changes);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlanChangesTest, testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
