// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The backup store on a real disk: what a kept copy holds, which save states
// share a history, the order and the pruning of backups, and that every way a
// copy can fail leaves neither a backup nor a temporary file behind.
#include "sample_state.h"
#include "state/backup_names.h"
#include "state/backup_store.h"
#include "state/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using fixture::sampleStateBytes;
using fixture::writeSampleState;

// A moment to stamp backups with, so that tests do not depend on the clock.
const std::chrono::system_clock::time_point kNoon = std::chrono::sys_days(std::chrono::year(2026) / 12 / 12) + 12h;

// A save state and a backups folder of their own, in one scratch folder.
struct Scratch {
    test::TempDir dir;
    std::string root = dir.path("data/quelmar-editor/backups");
    std::string state = dir.path("game/slot.zst");

    Scratch()
    {
        fs::create_directories(dir.path("game"));
        writeSampleState(state);
    }
};

// Every name in a folder, sorted; empty when the folder does not exist.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::ranges::sort(names);
    return names;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned permissions(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The sample with one byte changed, so that backups can be told apart.
Bytes variant(std::uint8_t mark)
{
    Bytes bytes = sampleStateBytes();
    bytes[0] = mark;
    return bytes;
}

TEST(BackupStore, KeepsACompleteCopyThatOnlyTheUserCanRead)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    const Bytes bytes = sampleStateBytes();

    ASSERT_FALSE(store.keep(scratch.state, bytes, kNoon).has_value());

    const std::vector<BackupEntry> entries = store.list(scratch.state);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].taken, kNoon);
    EXPECT_EQ(fs::path(entries[0].path).parent_path().string(), store.folderFor(scratch.state));
    const BackupBytes read = store.read(entries[0]);
    ASSERT_TRUE(read.ok()) << read.error->reason;
    EXPECT_TRUE(read.bytes == bytes) << "the copy differs from the file it was taken of";

    EXPECT_EQ(permissions(entries[0].path), 0600U);
    for (const std::string& folder : {scratch.dir.path("data/quelmar-editor"), scratch.root, store.folderFor(scratch.state)})
        EXPECT_EQ(permissions(folder), 0700U) << folder;
    EXPECT_TRUE(fs::path(store.folderFor(scratch.state)).filename().string().starts_with("slot.zst-"));
    EXPECT_NE(fileText(store.folderFor(scratch.state) + "/save-state.txt").find(scratch.state), std::string::npos);
}

TEST(BackupStore, SameNamedFilesKeepSeparateHistoriesAndALinkSharesItsTargets)
{
    Scratch scratch;
    const std::string other = scratch.dir.path("other game/slot.zst");
    fs::create_directories(scratch.dir.path("other game"));
    writeSampleState(other);
    const std::string link = scratch.dir.path("shortcut.zst");
    fs::create_symlink(scratch.state, link);
    // The same file, named through a folder link and a detour.
    const std::string viaFolderLink = scratch.dir.path("linked game/slot.zst");
    fs::create_directory_symlink(scratch.dir.path("game"), scratch.dir.path("linked game"));
    const std::string viaDetour = scratch.dir.path("game/../game/./slot.zst");
    BackupStore store(scratch.root);

    ASSERT_FALSE(store.keep(scratch.state, variant(1), kNoon).has_value());
    ASSERT_FALSE(store.keep(other, variant(2), kNoon + 1s).has_value());
    ASSERT_FALSE(store.keep(link, variant(3), kNoon + 2s).has_value());
    ASSERT_FALSE(store.keep(viaFolderLink, variant(4), kNoon + 3s).has_value());
    ASSERT_FALSE(store.keep(viaDetour, variant(5), kNoon + 4s).has_value());

    EXPECT_NE(store.folderFor(scratch.state), store.folderFor(other));
    const std::vector<BackupEntry> others = store.list(other);
    ASSERT_EQ(others.size(), 1U);
    EXPECT_EQ(store.read(others[0]).bytes[0], 2);
    for (const std::string& name : {scratch.state, link, viaFolderLink, viaDetour}) {
        std::vector<int> marks;
        for (const BackupEntry& entry : store.list(name))
            marks.push_back(store.read(entry).bytes[0]);
        EXPECT_EQ(marks, (std::vector<int>{5, 4, 3, 1})) << name;
    }
}

TEST(BackupStore, ListsNewestFirstAndGivesBackupsOfOneMomentNamesOfTheirOwn)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    // Taken out of order, and three within one clock tick.
    ASSERT_FALSE(store.keep(scratch.state, variant(1), kNoon + 5s).has_value());
    ASSERT_FALSE(store.keep(scratch.state, variant(2), kNoon).has_value());
    ASSERT_FALSE(store.keep(scratch.state, variant(3), kNoon + 5s).has_value());
    ASSERT_FALSE(store.keep(scratch.state, variant(4), kNoon + 5s).has_value());
    // What else may lie in the folder: none of it is a backup.
    const std::string folder = store.folderFor(scratch.state);
    fixture::writeBytes(folder + "/.incomplete-99-0", variant(9));
    fixture::writeBytes(folder + "/notes.txt", {});
    fixture::writeBytes(folder + "/20261212T120000.000000000Z.backup.orig", {});
    fs::create_directory(folder + "/20261212T130000.000000000Z.backup");
    fs::create_symlink(scratch.state, folder + "/20261212T140000.000000000Z.backup");

    const std::vector<BackupEntry> entries = store.list(scratch.state);

    std::vector<int> marks;
    std::vector<std::string> names;
    for (const BackupEntry& entry : entries) {
        marks.push_back(store.read(entry).bytes[0]);
        names.push_back(fs::path(entry.path).filename().string());
    }
    EXPECT_EQ(marks, (std::vector<int>{4, 3, 1, 2}));
    EXPECT_EQ(names, (std::vector<std::string>{"20261212T120005.000000002Z.backup", "20261212T120005.000000001Z.backup",
                                               "20261212T120005.000000000Z.backup", "20261212T120000.000000000Z.backup"}));
    EXPECT_EQ(entries[0].taken, kNoon + 5s + 2ns);
}

TEST(BackupStore, PruneKeepsTheNewestAndClearsAbandonedCopies)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    for (int i = 0; i < 25; ++i)
        ASSERT_FALSE(store.keep(scratch.state, variant(static_cast<std::uint8_t>(i)), kNoon + i * 1min).has_value());
    const std::string folder = store.folderFor(scratch.state);
    const std::string abandoned = folder + "/.incomplete-99-0";
    const std::string inProgress = folder + "/.incomplete-99-1";
    fixture::writeBytes(abandoned, {1});
    fixture::writeBytes(inProgress, {1});
    fs::last_write_time(abandoned, fs::file_time_type::clock::now() - 2h);

    store.prune(scratch.state);

    const std::vector<BackupEntry> entries = store.list(scratch.state);
    ASSERT_EQ(entries.size(), BackupStore::kKept);
    EXPECT_EQ(entries.front().taken, kNoon + 24min);
    EXPECT_EQ(entries.back().taken, kNoon + 5min);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(inProgress)) << "a copy another save is still writing was removed";
    EXPECT_TRUE(fs::exists(folder + "/save-state.txt"));

    store.prune(scratch.state, 1);
    ASSERT_EQ(store.list(scratch.state).size(), 1U);
    EXPECT_EQ(store.list(scratch.state).front().taken, kNoon + 24min);
    store.prune(scratch.dir.path("game/never-saved.zst")); // no folder: nothing to do, nothing said
}

TEST(BackupStore, ReadingAVanishedBackupSaysWhy)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes(), kNoon).has_value());
    const BackupEntry entry = store.list(scratch.state).front();
    fs::remove(entry.path);

    const BackupBytes read = store.read(entry);

    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->path, entry.path);
    EXPECT_EQ(read.error->reason, "No such file or directory");
}

// ---------------------------------------------------------------------------
// Where the copy cannot be made: an error that names the folder and the
// system's reason, and nothing left behind.

// Passes every call to the real disk, except the one it is told to fail.
class FaultyDisk final : public BackupDisk {
public:
    enum class Fault { None, ShortWrites, Create, WriteAtOnce, DiskFullHalfWay, SyncCopy, Rename, SyncFolderAfterRename };

    FaultyDisk(Fault fault, int error) : m_fault(fault), m_error(error) {}

    int createNew(const std::string& path, int& fd) override
    {
        if (m_fault == Fault::Create)
            return m_error;
        const int error = m_inner.createNew(path, fd);
        m_copyFd = fd;
        return error;
    }

    int write(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) override
    {
        ++m_writes;
        if (m_fault == Fault::WriteAtOnce || (m_fault == Fault::DiskFullHalfWay && m_writes > 1)) {
            written = 0;
            return m_error;
        }
        // A disk that fills up takes what still fits, then refuses the rest.
        if (m_fault == Fault::DiskFullHalfWay)
            bytes = bytes.first(bytes.size() / 2);
        // A write may take less than it was given and still succeed.
        if (m_fault == Fault::ShortWrites)
            bytes = bytes.first(std::min<std::size_t>(bytes.size(), 1000));
        return m_inner.write(fd, bytes, written);
    }

    int sync(int fd) override
    {
        if ((m_fault == Fault::SyncCopy && fd == m_copyFd) || (m_fault == Fault::SyncFolderAfterRename && m_renamed))
            return m_error;
        return m_inner.sync(fd);
    }

    int renameNoReplace(const std::string& from, const std::string& to) override
    {
        if (m_fault == Fault::Rename)
            return m_error;
        const int error = m_inner.renameNoReplace(from, to);
        m_renamed = error == 0;
        return error;
    }

private:
    BackupDisk& m_inner = systemBackupDisk();
    Fault m_fault;
    int m_error;
    int m_copyFd = -1;
    int m_writes = 0;
    bool m_renamed = false;
};

TEST(BackupFault, WritesThatTakeLessThanTheyAreGivenStillMakeAWholeCopy)
{
    Scratch scratch;
    FaultyDisk disk(FaultyDisk::Fault::ShortWrites, 0);
    BackupStore store(scratch.root, disk);

    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes(), kNoon).has_value());

    ASSERT_EQ(store.list(scratch.state).size(), 1U);
    EXPECT_TRUE(store.read(store.list(scratch.state).front()).bytes == sampleStateBytes());
}

struct FaultCase {
    const char* name;
    FaultyDisk::Fault fault;
    int error;
};

const FaultCase kFaultCases[] = {
    {"folder_refuses_new_files", FaultyDisk::Fault::Create, EACCES},
    {"disk_full_at_once", FaultyDisk::Fault::WriteAtOnce, ENOSPC},
    {"disk_full_half_way", FaultyDisk::Fault::DiskFullHalfWay, ENOSPC},
    {"copy_cannot_be_synced", FaultyDisk::Fault::SyncCopy, EIO},
    {"rename_fails", FaultyDisk::Fault::Rename, EIO},
    {"folder_cannot_be_synced", FaultyDisk::Fault::SyncFolderAfterRename, EIO},
};

class BackupFault : public testing::TestWithParam<FaultCase> {};

TEST_P(BackupFault, LeavesNoBackupAndNoTemporaryFile)
{
    const FaultCase& row = GetParam();
    Scratch scratch;
    FaultyDisk disk(row.fault, row.error);
    BackupStore store(scratch.root, disk);

    const std::optional<FileError> error = store.keep(scratch.state, sampleStateBytes(), kNoon);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, scratch.state);
    EXPECT_EQ(error->reason,
              "cannot keep a backup in " + store.folderFor(scratch.state) + ": " + std::strerror(row.error));
    EXPECT_EQ(namesIn(store.folderFor(scratch.state)), std::vector<std::string>{"save-state.txt"});
    EXPECT_TRUE(store.list(scratch.state).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupFault, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file where a folder must go: at the top of the store, or where one save
// state's folder belongs.
struct BlockedCase {
    const char* name;
    bool blockRoot;
};

const BlockedCase kBlockedCases[] = {
    {"store_folder_is_a_file", true},
    {"save_states_folder_is_a_file", false},
};

class BackupBlocked : public testing::TestWithParam<BlockedCase> {};

TEST_P(BackupBlocked, RefusesWithoutTouchingTheFile)
{
    const BlockedCase& row = GetParam();
    Scratch scratch;
    BackupStore store(scratch.root);
    const std::string blocked = row.blockRoot ? scratch.root : store.folderFor(scratch.state);
    fs::create_directories(fs::path(blocked).parent_path());
    fixture::writeBytes(blocked, {7});

    const std::optional<FileError> error = store.keep(scratch.state, sampleStateBytes(), kNoon);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, "cannot keep a backup in " + store.folderFor(scratch.state) + ": Not a directory");
    EXPECT_EQ(fixture::readBytes(blocked), Bytes{7});
    EXPECT_TRUE(store.list(scratch.state).empty());
    store.prune(scratch.state);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupBlocked, testing::ValuesIn(kBlockedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Where the store lives, from the environment.

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

struct RootCase {
    const char* name;
    const char* dataHome; ///< nullptr: unset
    const char* expected;
};

const RootCase kRootCases[] = {
    {"data_home_set", "/data", "/data/quelmar-editor/backups"},
    {"data_home_unset", nullptr, "/home/player/.local/share/quelmar-editor/backups"},
    {"data_home_empty", "", "/home/player/.local/share/quelmar-editor/backups"},
    {"data_home_relative_is_ignored", "data", "/home/player/.local/share/quelmar-editor/backups"},
};

class BackupRoot : public testing::TestWithParam<RootCase> {};

TEST_P(BackupRoot, FollowsTheDataHome)
{
    const RootCase& row = GetParam();
    Environment environment;
    environment.set("HOME", "/home/player");
    environment.set("XDG_DATA_HOME", row.dataHome);

    EXPECT_EQ(BackupStore::defaultRoot(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupRoot, testing::ValuesIn(kRootCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Names on disk.

struct NameCase {
    const char* name;
    const char* fileName;
    bool isBackup;
};

const NameCase kNameCases[] = {
    {"backup", "20261212T120005.000000002Z.backup", true},
    {"leap_day", "20280229T235959.999999999Z.backup", true},
    {"temporary_copy", ".incomplete-12-0", false},
    {"other_suffix", "20261212T120005.000000002Z.zst", false},
    {"no_nanoseconds", "20261212T120005Z.backup", false},
    {"thirtieth_of_february", "20260230T120005.000000000Z.backup", false},
    {"hour_25", "20261212T250005.000000000Z.backup", false},
    {"signed_field", "2026+212T120005.000000000Z.backup", false},
    {"blank_inside", "20261212T 20005.000000000Z.backup", false},
    {"text_after_the_time", "20261212T120005.000000000Zx.backup", false},
    {"suffix_alone", ".backup", false},
};

class BackupName : public testing::TestWithParam<NameCase> {};

TEST_P(BackupName, OnlyTheStoresOwnNamesAreBackups)
{
    const NameCase& row = GetParam();
    const auto taken = backupTimeFromName(row.fileName);
    ASSERT_EQ(taken.has_value(), row.isBackup);
    if (taken) {
        EXPECT_EQ(backupFileName(*taken), row.fileName);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupName, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackupName, ALongFileNameIsCutWithinTheSystemsLimitAndBetweenCharacters)
{
    // 'é' is two bytes; 150 of them run past any cut on a character boundary.
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9";
    const std::string folder = backupFolderName("/games/" + longName);
    EXPECT_LE(folder.size(), 255U);
    const std::string kept = folder.substr(0, folder.rfind('-'));
    EXPECT_EQ(kept.size() % 2, 0U) << "a character was cut in two";
    EXPECT_EQ(longName.rfind(kept, 0), 0U);

    EXPECT_NE(backupFolderName("/a/slot.zst"), backupFolderName("/b/slot.zst"));
    EXPECT_EQ(backupFolderName("/a/slot.zst"), backupFolderName("/a/slot.zst"));
}

// ---------------------------------------------------------------------------
// Saves and restores that keep backups: a copy of the file as it was, made
// only when bytes change, and no save at all when the copy cannot be made.

SaveRequest levelEdit(const char* level)
{
    SaveRequest request;
    request.edits.push_back(test::edit("char1.level", level));
    return request;
}

TEST(SaveWithBackup, KeepsOneWholeCopyOfWhatTheSaveReplaces)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    SaveOptions options;
    options.backups = &store;

    ASSERT_TRUE(saveState(scratch.state, levelEdit("7"), options).ok());
    const std::vector<BackupEntry> backups = store.list(scratch.state);
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_TRUE(store.read(backups.front()).bytes == sampleStateBytes());
    EXPECT_EQ(namesIn(store.folderFor(scratch.state)).size(), 2U) << "the backup and the note naming the save state";

    // Saves that change nothing, or are refused, keep nothing.
    EXPECT_TRUE(saveState(scratch.state, levelEdit("7"), options).ok());
    EXPECT_FALSE(saveState(scratch.state, levelEdit("300"), options).ok());
    EXPECT_EQ(store.list(scratch.state).size(), 1U);
}

TEST(SaveWithBackup, LeavesTheTwentyNewestAfterASave)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    for (int i = 0; i < 25; ++i)
        ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes(), kNoon + std::chrono::minutes(i)).has_value());
    SaveOptions options;
    options.backups = &store;
    ASSERT_TRUE(saveState(scratch.state, levelEdit("8"), options).ok());

    const std::vector<BackupEntry> backups = store.list(scratch.state);
    ASSERT_EQ(backups.size(), BackupStore::kKept);
    EXPECT_GT(backups.front().taken, kNoon + 24min) << "the save's own backup is the newest";
    EXPECT_EQ(backups.back().taken, kNoon + 6min);
}

TEST_P(BackupFault, RefusesTheSaveAndLeavesTheFileAsItWas)
{
    const FaultCase& row = GetParam();
    Scratch scratch;
    FaultyDisk disk(row.fault, row.error);
    BackupStore store(scratch.root, disk);
    SaveOptions options;
    options.backups = &store;

    const SaveResult result = saveState(scratch.state, levelEdit("9"), options);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->problem, FileProblem::BackupFailed);
    EXPECT_TRUE(result.error->fileUnchanged);
    EXPECT_NE(result.error->reason.find(std::strerror(row.error)), std::string::npos) << result.error->reason;
    EXPECT_NE(result.error->reason.find("nothing was written"), std::string::npos) << result.error->reason;
    EXPECT_TRUE(fixture::readBytes(scratch.state) == sampleStateBytes());
}

TEST(RestoreState, PutsBackTheExactBytesAndKeepsWhatItReplaces)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    SaveOptions options;
    options.backups = &store;
    ASSERT_TRUE(saveState(scratch.state, levelEdit("11"), options).ok());
    const Bytes edited = fixture::readBytes(scratch.state);
    const BackupBytes original = store.read(store.list(scratch.state).front());
    ASSERT_TRUE(original.ok());

    const SaveResult restored = restoreState(scratch.state, original.bytes, options);
    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    EXPECT_TRUE(fixture::readBytes(scratch.state) == sampleStateBytes());
    // The restore can be undone in turn: what it replaced is now the newest backup.
    const std::vector<BackupEntry> backups = store.list(scratch.state);
    ASSERT_EQ(backups.size(), 2U);
    EXPECT_TRUE(store.read(backups.front()).bytes == edited);
}

TEST(RestoreState, RefusesAFileOfAnotherLength)
{
    Scratch scratch;
    Bytes shorter = sampleStateBytes();
    shorter.resize(shorter.size() - 1);
    const SaveResult result = restoreState(scratch.state, shorter);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_NE(result.error->reason.find("only a file of the same length is restored"), std::string::npos)
        << result.error->reason;
    EXPECT_TRUE(fixture::readBytes(scratch.state) == sampleStateBytes());
}

} // namespace
} // namespace quelmar
