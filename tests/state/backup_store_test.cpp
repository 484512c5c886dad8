// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The backup store on a real disk: what a kept copy holds, which save states
// share a history, the order and the pruning of backups, and that every way a
// copy can fail leaves neither a backup nor a temporary file behind.
#include "sample_state.h"
#include "state/store/backup_names.h"
#include "state/store/backup_store.h"
#include "state/transaction/write_journal.h"
#include "state/store/checksum.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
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
    bytes[fixture::kSampleHeader.size()] = mark;
    return bytes;
}

// Keeps a backup stamped `taken`, as if the clock said so at that moment.
std::optional<FileError> keepAt(BackupStore& store, const std::string& state, const Bytes& bytes,
                                std::chrono::system_clock::time_point taken)
{
    store.setClock([taken] { return taken; });
    return store.keep(state, bytes);
}

std::vector<BackupEntry> listed(const BackupStore& store, const std::string& state)
{
    BackupListing listing = store.list(state);
    EXPECT_TRUE(listing.ok()) << listing.error->reason;
    return listing.entries;
}

// What each listed backup holds at offset 0, newest first.
std::vector<int> marksOf(const BackupStore& store, const std::string& state)
{
    std::vector<int> marks;
    for (const BackupEntry& entry : listed(store, state))
        marks.push_back(store.read(entry).bytes.at(fixture::kSampleHeader.size()));
    return marks;
}

TEST(BackupStore, KeepsACompleteCopyThatOnlyTheUserCanRead)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    const Bytes bytes = sampleStateBytes();

    ASSERT_FALSE(keepAt(store, scratch.state, bytes, kNoon).has_value());

    const std::vector<BackupEntry> entries = listed(store, scratch.state);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].taken, kNoon);
    EXPECT_EQ(entries[0].sequence, 1U);
    EXPECT_EQ(entries[0].checksum, checksumOf(bytes));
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

    ASSERT_FALSE(store.keep(scratch.state, variant(1)).has_value());
    ASSERT_FALSE(store.keep(other, variant(2)).has_value());
    ASSERT_FALSE(store.keep(link, variant(3)).has_value());
    ASSERT_FALSE(store.keep(viaFolderLink, variant(4)).has_value());
    ASSERT_FALSE(store.keep(viaDetour, variant(5)).has_value());

    EXPECT_NE(store.folderFor(scratch.state), store.folderFor(other));
    EXPECT_EQ(marksOf(store, other), std::vector<int>{2});
    for (const std::string& name : {scratch.state, link, viaFolderLink, viaDetour})
        EXPECT_EQ(marksOf(store, name), (std::vector<int>{5, 4, 3, 1})) << name;
}

// The clock of a board without a real-time clock starts far behind, then
// jumps when it is set; backups are ordered by the order they were kept in,
// whatever their times say.
TEST(BackupStore, OrdersByTheOrderOfKeepingWhateverTheClockSays)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    const std::chrono::system_clock::time_point times[] = {kNoon, kNoon - 24h, kNoon - 24h, kNoon + 365 * 24h,
                                                           kNoon - 1h};
    std::uint8_t mark = 1;
    for (const auto taken : times)
        ASSERT_FALSE(keepAt(store, scratch.state, variant(mark++), taken).has_value());
    // What else may lie in the folder: none of it is a backup.
    const std::string folder = store.folderFor(scratch.state);
    fixture::writeBytes(folder + "/.incomplete-99-0", variant(9));
    fixture::writeBytes(folder + "/notes.txt", {});
    fixture::writeBytes(folder + "/0000000009-20261212T120000.000000000Z-0000000000000000.backup.orig", {});
    fs::create_directory(folder + "/0000000010-20261212T130000.000000000Z-0000000000000000.backup");
    fs::create_symlink(scratch.state, folder + "/0000000011-20261212T140000.000000000Z-0000000000000000.backup");

    const std::vector<BackupEntry> entries = listed(store, scratch.state);
    EXPECT_EQ(marksOf(store, scratch.state), (std::vector<int>{5, 4, 3, 2, 1}));
    ASSERT_EQ(entries.size(), 5U);
    EXPECT_EQ(entries[0].taken, kNoon - 1h) << "the time is shown as the clock said";
    EXPECT_EQ(entries[0].sequence, 5U);

    // Pruning lets the first kept go, not the one the clock put oldest.
    pruneBackups(store, scratch.state, 2);
    EXPECT_EQ(marksOf(store, scratch.state), (std::vector<int>{5, 4}));
    // The numbers only grow, even after the oldest went.
    ASSERT_FALSE(keepAt(store, scratch.state, variant(6), kNoon - 48h).has_value());
    EXPECT_EQ(marksOf(store, scratch.state), (std::vector<int>{6, 5, 4}));
}

// Backups kept before backups had numbers are named by their time alone:
// they stay listed, below every numbered one, and are restored as before.
TEST(BackupStore, ReadsBackupsNamedByTimeAlone)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    ASSERT_FALSE(keepAt(store, scratch.state, variant(3), kNoon - 48h).has_value());
    const std::string folder = store.folderFor(scratch.state);
    fixture::writeBytes(folder + "/" + timeOnlyBackupFileName(kNoon), variant(2));
    fixture::writeBytes(folder + "/" + timeOnlyBackupFileName(kNoon - 1h), variant(1));

    const std::vector<BackupEntry> entries = listed(store, scratch.state);
    EXPECT_EQ(marksOf(store, scratch.state), (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[1].sequence, 0U);
    EXPECT_FALSE(entries[1].checksum.has_value());
    EXPECT_EQ(entries[1].taken, kNoon);

    // A new backup is numbered above all, and the oldest go first.
    ASSERT_FALSE(keepAt(store, scratch.state, variant(4), kNoon - 72h).has_value());
    pruneBackups(store, scratch.state, 3);
    EXPECT_EQ(marksOf(store, scratch.state), (std::vector<int>{4, 3, 2}));
}

// A backup changed on the disk since it was kept: the store says so instead
// of handing out its bytes.
TEST(BackupStore, ABackupDamagedSinceItWasKeptIsRefused)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes()).has_value());
    const BackupEntry entry = listed(store, scratch.state).front();
    Bytes damaged = sampleStateBytes();
    damaged[200000] ^= 0x10;
    fixture::writeBytes(entry.path, damaged);

    const BackupBytes read = store.read(entry);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->path, entry.path);
    EXPECT_EQ(read.error->reason, BackupStore::damagedReason());
}

TEST(BackupStore, PruneKeepsTheNewestAndClearsAbandonedCopies)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    for (int i = 0; i < 25; ++i)
        ASSERT_FALSE(keepAt(store, scratch.state, variant(static_cast<std::uint8_t>(i)), kNoon + i * 1min).has_value());
    // Copies in progress hold the folder's lock, which pruning takes: any
    // temporary file it finds was left by a copy that was killed.
    const std::string folder = store.folderFor(scratch.state);
    const std::string abandoned = folder + "/.incomplete-99-0";
    const std::string justNow = folder + "/.incomplete-99-1";
    fixture::writeBytes(abandoned, {1});
    fixture::writeBytes(justNow, {1});
    fs::last_write_time(abandoned, fs::file_time_type::clock::now() - 2h);

    pruneBackups(store, scratch.state);

    const std::vector<BackupEntry> entries = listed(store, scratch.state);
    ASSERT_EQ(entries.size(), BackupStore::kKept);
    EXPECT_EQ(entries.front().taken, kNoon + 24min);
    EXPECT_EQ(entries.back().taken, kNoon + 5min);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_FALSE(fs::exists(justNow));
    EXPECT_TRUE(fs::exists(folder + "/save-state.txt"));

    pruneBackups(store, scratch.state, 1);
    ASSERT_EQ(listed(store, scratch.state).size(), 1U);
    EXPECT_EQ(listed(store, scratch.state).front().taken, kNoon + 24min);
    pruneBackups(store, scratch.dir.path("game/never-saved.zst")); // no folder: nothing to do, nothing said
}

TEST(BackupStore, ReadingAVanishedBackupSaysWhy)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes()).has_value());
    const BackupEntry entry = listed(store, scratch.state).front();
    fs::remove(entry.path);

    const BackupBytes read = store.read(entry);

    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->path, entry.path);
    EXPECT_EQ(read.error->reason, "No such file or directory");
}

// ---------------------------------------------------------------------------
// Where the copy cannot be made: an error that names the folder and the
// system's reason, and nothing left behind.

// Which file or folder a descriptor reaches: its inode.
ino_t inodeOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

ino_t inodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Passes every call to the real disk, except the one it is told to fail, and
// notes each new folder and each sync in the order they come.
class FaultyDisk final : public BackupDisk {
public:
    enum class Fault {
        None,
        ShortWrites,
        MakeFolder,
        SyncNewFoldersParent,
        Create,
        WriteAtOnce,
        DiskFullHalfWay,
        SyncCopy,
        Rename,
        SyncFolderAfterRename
    };
    struct Event {
        bool madeFolder = false; ///< else a sync
        ino_t folder = 0;        ///< the folder made in, or the file or folder synced
        std::string name;        ///< the new folder's name
    };

    FaultyDisk(Fault fault, int error) : m_fault(fault), m_error(error) {}

    int makeFolder(int parentFd, const std::string& name) override
    {
        if (m_fault == Fault::MakeFolder)
            return m_error;
        const int error = m_inner.makeFolder(parentFd, name);
        if (error == 0)
            m_events.push_back({true, inodeOf(parentFd), name});
        m_madeFolder = error == 0;
        return error;
    }

    int createNew(int folderFd, const std::string& name, int& fd) override
    {
        if (m_fault == Fault::Create)
            return m_error;
        const int error = m_inner.createNew(folderFd, name, fd);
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
        m_events.push_back({false, inodeOf(fd), {}});
        if ((m_fault == Fault::SyncCopy && fd == m_copyFd) || (m_fault == Fault::SyncFolderAfterRename && m_renamed) ||
            (m_fault == Fault::SyncNewFoldersParent && m_madeFolder))
            return m_error;
        return m_inner.sync(fd);
    }

    int renameNoReplace(int folderFd, const std::string& from, const std::string& to) override
    {
        if (m_fault == Fault::Rename)
            return m_error;
        const int error = m_inner.renameNoReplace(folderFd, from, to);
        m_renamed = error == 0;
        return error;
    }

    [[nodiscard]] const std::vector<Event>& events() const { return m_events; }

private:
    BackupDisk& m_inner = systemBackupDisk();
    Fault m_fault;
    int m_error;
    int m_copyFd = -1;
    int m_writes = 0;
    bool m_renamed = false;
    bool m_madeFolder = false;
    std::vector<Event> m_events;
};

// A folder made for the first backup must have its name synced into the
// folder above before anything is kept in it: a power cut would otherwise
// take the folder and every backup in it, however well each was synced.
TEST(BackupFault, EachNewFolderIsSyncedIntoTheFolderAboveIt)
{
    Scratch scratch;
    FaultyDisk disk(FaultyDisk::Fault::None, 0);
    BackupStore store(scratch.root, disk);

    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes()).has_value());

    // data, quelmar-editor, backups and the save state's own folder.
    const std::vector<FaultyDisk::Event>& events = disk.events();
    std::vector<std::string> made;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i].madeFolder)
            continue;
        made.push_back(events[i].name);
        const bool parentSyncedNext = i + 1 < events.size() && !events[i + 1].madeFolder &&
                                      events[i + 1].folder == events[i].folder;
        EXPECT_TRUE(parentSyncedNext) << "the folder above " << events[i].name << " was not synced after it was made";
    }
    const std::string own = fs::path(store.folderFor(scratch.state)).filename().string();
    EXPECT_EQ(made, (std::vector<std::string>{"data", "quelmar-editor", "backups", own}));
    EXPECT_EQ(events.back().folder, inodeOf(store.folderFor(scratch.state))) << "the backup's name is synced last";

    // The second backup makes no folder.
    const std::size_t before = events.size();
    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes()).has_value());
    EXPECT_TRUE(std::none_of(events.begin() + static_cast<std::ptrdiff_t>(before), events.end(),
                             [](const FaultyDisk::Event& event) { return event.madeFolder; }));
}

TEST(BackupFault, WritesThatTakeLessThanTheyAreGivenStillMakeAWholeCopy)
{
    Scratch scratch;
    FaultyDisk disk(FaultyDisk::Fault::ShortWrites, 0);
    BackupStore store(scratch.root, disk);

    ASSERT_FALSE(store.keep(scratch.state, sampleStateBytes()).has_value());

    ASSERT_EQ(listed(store, scratch.state).size(), 1U);
    EXPECT_TRUE(store.read(listed(store, scratch.state).front()).bytes == sampleStateBytes());
}

struct FaultCase {
    const char* name;
    FaultyDisk::Fault fault;
    int error;
};

const FaultCase kFaultCases[] = {
    {"folder_cannot_be_made", FaultyDisk::Fault::MakeFolder, EACCES},
    {"new_folders_parent_cannot_be_synced", FaultyDisk::Fault::SyncNewFoldersParent, EIO},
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

    const std::optional<FileError> error = store.keep(scratch.state, sampleStateBytes());

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, scratch.state);
    EXPECT_EQ(error->reason,
              "cannot keep a backup in " + store.folderFor(scratch.state) + ": " + std::strerror(row.error));
    // A folder that could not be made, or whose name may not last, holds nothing.
    const bool folderMade = row.fault != FaultyDisk::Fault::MakeFolder && row.fault != FaultyDisk::Fault::SyncNewFoldersParent;
    EXPECT_EQ(namesIn(store.folderFor(scratch.state)),
              folderMade ? std::vector<std::string>{"save-state.txt"} : std::vector<std::string>{});
    EXPECT_TRUE(store.list(scratch.state).entries.empty());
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

    const std::optional<FileError> error = store.keep(scratch.state, sampleStateBytes());

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, "cannot keep a backup in " + store.folderFor(scratch.state) + ": Not a directory");
    EXPECT_EQ(fixture::readBytes(blocked), Bytes{7});
    EXPECT_FALSE(store.list(scratch.state).ok());
    pruneBackups(store, scratch.state);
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
    std::uint64_t sequence; ///< 0: named by its time alone
};

const NameCase kNameCases[] = {
    {"numbered", "0000000042-20261212T120005.000000002Z-0123456789abcdef.backup", true, 42},
    {"numbered_leap_day", "9999999999-20280229T235959.999999999Z-ffffffffffffffff.backup", true, 9999999999},
    {"time_alone", "20261212T120005.000000002Z.backup", true, 0},
    {"time_alone_leap_day", "20280229T235959.999999999Z.backup", true, 0},
    {"number_zero", "0000000000-20261212T120005.000000002Z-0123456789abcdef.backup", false, 0},
    {"short_number", "000000042-20261212T120005.000000002Z-0123456789abcdef.backup", false, 0},
    {"upper_case_checksum", "0000000042-20261212T120005.000000002Z-0123456789ABCDEF.backup", false, 0},
    {"short_checksum", "0000000042-20261212T120005.000000002Z-0123456789abcde.backup", false, 0},
    {"signed_number", "+000000042-20261212T120005.000000002Z-0123456789abcdef.backup", false, 0},
    {"record", "save-in-progress-2049-1234", false, 0},
    {"temporary_copy", ".incomplete-12-0", false, 0},
    {"other_suffix", "20261212T120005.000000002Z.zst", false, 0},
    {"no_nanoseconds", "20261212T120005Z.backup", false, 0},
    {"thirtieth_of_february", "20260230T120005.000000000Z.backup", false, 0},
    {"hour_25", "0000000001-20261212T250005.000000000Z-0123456789abcdef.backup", false, 0},
    {"signed_field", "2026+212T120005.000000000Z.backup", false, 0},
    {"blank_inside", "20261212T 20005.000000000Z.backup", false, 0},
    {"text_after_the_time", "20261212T120005.000000000Zx.backup", false, 0},
    {"suffix_alone", ".backup", false, 0},
};

class BackupNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(BackupNameTest, OnlyTheStoresOwnNamesAreBackups)
{
    const NameCase& row = GetParam();
    const std::optional<BackupName> parsed = parseBackupFileName(row.fileName);
    ASSERT_EQ(parsed.has_value(), row.isBackup);
    if (!parsed)
        return;
    EXPECT_EQ(parsed->sequence, row.sequence);
    EXPECT_EQ(parsed->checksum.has_value(), row.sequence != 0);
    const std::string written = parsed->checksum ? backupFileName(parsed->sequence, parsed->taken, *parsed->checksum)
                                                 : timeOnlyBackupFileName(parsed->taken);
    EXPECT_EQ(written, row.fileName);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackupNameTest, testing::ValuesIn(kNameCases),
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
    const std::vector<BackupEntry> backups = listed(store, scratch.state);
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_TRUE(store.read(backups.front()).bytes == sampleStateBytes());
    EXPECT_EQ(namesIn(store.folderFor(scratch.state)).size(), 2U) << "the backup and the note naming the save state";

    // Saves that change nothing, or are refused, keep nothing.
    EXPECT_TRUE(saveState(scratch.state, levelEdit("7"), options).ok());
    EXPECT_FALSE(saveState(scratch.state, levelEdit("300"), options).ok());
    EXPECT_EQ(listed(store, scratch.state).size(), 1U);
}

TEST(SaveWithBackup, LeavesTheTwentyNewestAfterASave)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    for (int i = 0; i < 25; ++i)
        ASSERT_FALSE(keepAt(store, scratch.state, sampleStateBytes(), kNoon + std::chrono::minutes(i)).has_value());
    SaveOptions options;
    options.backups = &store;
    // The clock has gone back a day since: the save's own backup is still the newest.
    store.setClock([] { return kNoon - 24h; });
    ASSERT_TRUE(saveState(scratch.state, levelEdit("8"), options).ok());

    const std::vector<BackupEntry> backups = listed(store, scratch.state);
    ASSERT_EQ(backups.size(), BackupStore::kKept);
    EXPECT_EQ(backups.front().taken, kNoon - 24h) << "the save's own backup is the newest";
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
    const BackupEntry original = listed(store, scratch.state).front();

    const SaveResult restored = restoreState(scratch.state, store, original);
    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    EXPECT_TRUE(restored.changedBytes);
    EXPECT_TRUE(fixture::readBytes(scratch.state) == sampleStateBytes());
    // The restore can be undone in turn: what it replaced is now the newest backup.
    const std::vector<BackupEntry> backups = listed(store, scratch.state);
    ASSERT_EQ(backups.size(), 2U);
    EXPECT_TRUE(store.read(backups.front()).bytes == edited);

    // Restoring what the file holds already writes nothing and keeps nothing.
    const SaveResult again = restoreState(scratch.state, store, original);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.changedBytes);
    EXPECT_EQ(listed(store, scratch.state).size(), 2U);
}

// However long the file, a restore reads and writes it in pieces: memory for
// a few of them, never for the file (let alone the several copies it once took).
TEST(RestoreState, NeedsMemoryForAFewPiecesWhateverTheFilesLength)
{
    Scratch scratch;
    BackupStore store(scratch.root);
    constexpr std::int64_t kLength = std::int64_t{48} << 20;
    {
        std::ofstream out(scratch.state, std::ios::binary | std::ios::app);
        const std::vector<char> piece(1 << 20, 0x5A);
        for (std::int64_t written = fixture::kSampleSize; written < kLength; written += 1 << 20)
            out.write(piece.data(), static_cast<std::streamsize>(std::min<std::int64_t>(1 << 20, kLength - written)));
    }
    OpenedFile opened = openByteFile(scratch.state, OpenMode::ReadOnly);
    ASSERT_FALSE(store.keep(scratch.state, *opened.file).has_value());
    opened.file.reset();
    std::filesystem::resize_file(scratch.state, kLength); // no change of length...
    {
        std::fstream out(scratch.state, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(kLength - 1);
        out.put(0x11); // ...but of its last byte
    }
    const BackupEntry backup = listed(store, scratch.state).front();

    EXPECT_EXIT(
        {
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            const SaveResult result = restoreState(scratch.state, store, backup);
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            const long grownKiB = after.ru_maxrss - before.ru_maxrss;
            std::fprintf(stderr, "grew by %ld KiB\n", grownKiB);
            std::_Exit(result.ok() && result.changedBytes && grownKiB < 16 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::file_size(scratch.state), static_cast<std::uintmax_t>(kLength));
}

struct RestoreRefusalCase {
    const char* name;
    bool shorterBackup;
    bool damagedBackup;
    const char* mention;
};

const RestoreRefusalCase kRestoreRefusalCases[] = {
    {"backup_of_another_length", true, false, "only a file of the same length is restored"},
    {"damaged_backup", false, true, "no longer match the checksum kept with it"},
};

class RestoreRefusal : public testing::TestWithParam<RestoreRefusalCase> {};

TEST_P(RestoreRefusal, WritesNothingAndKeepsNothing)
{
    const RestoreRefusalCase& row = GetParam();
    Scratch scratch;
    BackupStore store(scratch.root);
    Bytes kept = variant(1);
    if (row.shorterBackup)
        kept.resize(kept.size() - 1);
    ASSERT_FALSE(store.keep(scratch.state, kept).has_value());
    const BackupEntry entry = listed(store, scratch.state).front();
    if (row.damagedBackup)
        fixture::writeBytes(entry.path, variant(2));

    const SaveResult result = restoreState(scratch.state, store, entry);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_NE(result.error->reason.find(row.mention), std::string::npos) << result.error->reason;
    EXPECT_NE(result.error->reason.find("nothing was written"), std::string::npos) << result.error->reason;
    EXPECT_TRUE(fixture::readBytes(scratch.state) == sampleStateBytes());
    EXPECT_EQ(listed(store, scratch.state).size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreRefusal, testing::ValuesIn(kRestoreRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
