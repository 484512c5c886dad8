// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What another user of the machine can do to the backups when the data
// folder lies where they can write: in a shared /tmp they created first, or
// below a folder their group may write. quelmar-state, run by the victim,
// must neither list nor restore what they planted, nor follow a folder or a
// backup they swapped for a link, and must write nothing. The other user is
// a real account (SecondUser): the tests run as root in CI and are skipped,
// saying why, elsewhere.
#include "second_user.h"
#include "tool_run.h"

#include "row_names.h"
#include "sample_state.h"
#include "state/store/backup_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using quelmar::BackupStore;
using quelmar::test::runTool;
using quelmar::test::ScopedVariable;
using quelmar::test::SecondUser;
using quelmar::test::ToolRun;

// The sample with its first byte changed: what an attacker plants.
Bytes planted()
{
    Bytes bytes = quelmar::fixture::sampleStateBytes();
    bytes[10709] = 99; // char1.level
    return bytes;
}

// A machine in a folder: the victim's game folder and a private file of
// theirs, a shared folder like /tmp where anybody may make folders, and the
// victim's own data folder.
class Machine {
public:
    Machine()
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-attack-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        m_base = pattern;
        // Others may pass through, as through a home folder, but not look in.
        fs::permissions(m_base, static_cast<fs::perms>(0711));
        fs::create_directory(game());
        fs::permissions(game(), static_cast<fs::perms>(0700));
        quelmar::fixture::writeSampleState(state());
        quelmar::fixture::writeBytes(privateFile(), Bytes(quelmar::fixture::kSampleSize, 0x5E));
        fs::permissions(privateFile(), static_cast<fs::perms>(0600));
        fs::create_directory(shared());
        fs::permissions(shared(), static_cast<fs::perms>(01777));
    }
    ~Machine() { fs::remove_all(m_base); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    [[nodiscard]] const fs::path& base() const { return m_base; }
    [[nodiscard]] std::string path(const std::string& name) const { return (m_base / name).string(); }
    [[nodiscard]] std::string game() const { return path("game"); }
    [[nodiscard]] std::string state() const { return path("game/slot.zst"); }
    [[nodiscard]] std::string privateFile() const { return path("game/private"); }
    [[nodiscard]] std::string shared() const { return path("shared"); }
    [[nodiscard]] std::string scratch() const { return game(); }

private:
    fs::path m_base;
};

std::vector<std::string> contentsOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().string());
    std::ranges::sort(names);
    return names;
}

// Every command that reads or writes the store, run by the victim: each must
// refuse, name `mention`, and leave the save state as it was.
void expectEveryCommandRefuses(const Machine& machine, const std::string& mention)
{
    const ToolRun listing = runTool({"backups", machine.state()}, machine.scratch());
    EXPECT_EQ(listing.exitStatus, 1) << listing.out;
    EXPECT_EQ(listing.out, "") << "something was listed";
    EXPECT_NE(listing.err.find(mention), std::string::npos) << listing.err;

    const ToolRun restore = runTool({"restore", machine.state()}, machine.scratch());
    EXPECT_EQ(restore.exitStatus, 1) << restore.out;
    EXPECT_NE(restore.err.find(mention), std::string::npos) << restore.err;
    EXPECT_NE(restore.err.find("nothing was written"), std::string::npos) << restore.err;

    const ToolRun set = runTool({"set", machine.state(), "char1.level=7"}, machine.scratch());
    EXPECT_EQ(set.exitStatus, 1);
    EXPECT_NE(set.err.find(mention), std::string::npos) << set.err;

    EXPECT_TRUE(quelmar::fixture::readBytes(machine.state()) == quelmar::fixture::sampleStateBytes())
        << "the save state was written";
    EXPECT_TRUE(quelmar::fixture::readBytes(machine.privateFile()) == Bytes(quelmar::fixture::kSampleSize, 0x5E));
}

// ---------------------------------------------------------------------------
// The data folder is one the other user made first, in the shared folder,
// with a "backup" of the victim's file planted in it.

TEST(StoreAttack, ADataFolderAnotherUserMadeFirstIsNeverUsed)
{
    const SecondUser attacker;
    if (!attacker.skipReason().empty())
        GTEST_SKIP() << attacker.skipReason();
    const Machine machine;
    const std::string dataHome = machine.shared() + "/data";
    ASSERT_TRUE(attacker.run([&] {
        BackupStore store(dataHome + "/quelmar-editor/backups");
        const auto error = store.keep(machine.state(), planted());
        if (error)
            std::fprintf(stderr, "%s\n", error->reason.c_str());
        return !error.has_value();
    })) << "the other user could not plant a backup";
    const std::vector<std::string> plantedFiles = contentsOf(dataHome);
    const ScopedVariable home("XDG_DATA_HOME", dataHome);

    expectEveryCommandRefuses(machine, dataHome + " belongs to the user " + attacker.name());
    EXPECT_EQ(contentsOf(dataHome), plantedFiles) << "something was written into the other user's folder";
}

// ---------------------------------------------------------------------------
// The victim's own data folder, one of whose folders their group may write:
// the other user, a member, swaps the next folder, or a backup, for a link.

enum class Swapped { BackupsFolder, SaveStatesFolder, Backup };

struct SwapCase {
    const char* name;
    Swapped swapped;
};

const SwapCase kSwapCases[] = {
    {"backups_folder_swapped_for_a_link_to_the_other_users_folder", Swapped::BackupsFolder},
    {"save_states_folder_swapped_for_a_link_to_the_other_users_folder", Swapped::SaveStatesFolder},
    {"backup_swapped_for_a_link_to_a_private_file", Swapped::Backup},
};

class StoreSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(StoreSwap, IsNeverFollowedNorWrittenInto)
{
    const SecondUser attacker;
    if (!attacker.skipReason().empty())
        GTEST_SKIP() << attacker.skipReason();
    const Machine machine;
    const std::string dataHome = machine.path("data");
    const ScopedVariable home("XDG_DATA_HOME", dataHome);
    // The victim saves once: a backup of their own.
    ASSERT_EQ(runTool({"set", machine.state(), "char1.level=43"}, machine.scratch()).exitStatus, 0);
    quelmar::fixture::writeSampleState(machine.state());
    const BackupStore victims(dataHome + "/quelmar-editor/backups");
    const std::string ownFolder = victims.folderFor(machine.state());
    const std::string backup = victims.list(machine.state()).entries.at(0).path;

    // The folder the other user's group may write, the entry they swap, and
    // where the link they put there leads.
    std::string writable = dataHome + "/quelmar-editor";
    std::string entry = "backups";
    std::string target = machine.shared() + "/theirs";
    switch (GetParam().swapped) {
    case Swapped::BackupsFolder:
        break;
    case Swapped::SaveStatesFolder:
        writable = victims.root();
        entry = fs::path(ownFolder).filename().string();
        break;
    case Swapped::Backup:
        writable = ownFolder;
        entry = fs::path(backup).filename().string();
        target = machine.privateFile();
        break;
    }
    // The folders above it let others pass, as a home folder does.
    for (fs::path up = fs::path(writable).parent_path(); up != machine.base(); up = up.parent_path())
        fs::permissions(up, static_cast<fs::perms>(0711));
    ASSERT_EQ(::chown(writable.c_str(), ::geteuid(), attacker.gid()), 0);
    fs::permissions(writable, static_cast<fs::perms>(0770));
    ASSERT_TRUE(attacker.run([&] {
        if (GetParam().swapped != Swapped::Backup) {
            // Their own folder, with a "backup" of the victim's file in it.
            BackupStore theirs(machine.shared() + "/store/quelmar-editor/backups");
            if (theirs.keep(machine.state(), planted()))
                return false;
            const std::string plantedFolder = theirs.folderFor(machine.state());
            target = GetParam().swapped == Swapped::BackupsFolder ? theirs.root() : plantedFolder;
        }
        std::error_code error;
        fs::rename(writable + "/" + entry, writable + "/" + entry + ".moved", error);
        fs::create_symlink(target, writable + "/" + entry, error);
        return !error;
    })) << "the other user could not swap " << entry;
    const std::vector<std::string> theirsBefore = contentsOf(machine.shared());

    expectEveryCommandRefuses(machine, writable + " can be written by its group");
    EXPECT_EQ(contentsOf(machine.shared()), theirsBefore) << "something was written where the link leads";
}

INSTANTIATE_TEST_SUITE_P(Cli, StoreSwap, testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Links in the store are never followed, whoever made them.

TEST(StoreLinks, ASaveStatesFolderThatIsALinkIsRefused)
{
    const Machine machine;
    const std::string dataHome = machine.path("data");
    const ScopedVariable home("XDG_DATA_HOME", dataHome);
    ASSERT_EQ(runTool({"set", machine.state(), "char1.level=43"}, machine.scratch()).exitStatus, 0);
    quelmar::fixture::writeSampleState(machine.state());
    const BackupStore store(dataHome + "/quelmar-editor/backups");
    const std::string folder = store.folderFor(machine.state());
    fs::rename(folder, machine.path("elsewhere"));
    fs::create_directory_symlink(machine.path("elsewhere"), folder);

    expectEveryCommandRefuses(machine, folder + " is a symbolic link");
    EXPECT_EQ(contentsOf(machine.path("elsewhere")).size(), 2U) << "the backup and the note, nothing more";
}

} // namespace
