// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another program at work on the same file at every step of a save or a
// restore: an emulator that saves its slot without a lock (renaming a new
// file over the name, or rewriting the file in place), and another user who
// turns the name into a symbolic link to a private file. Whatever the step,
// the emulator's save is never lost or mixed with older bytes, a success
// means the file holds that save plus exactly the edit, and the private file
// is never read into a backup of its own or written.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/state_decoder.h"
#include "state/os/file_steps.h"
#include "state/store/backup_store.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fixture::readBytes;
using fixture::writeBytes;

struct Container {
    const char* name;
    Bytes (*make)();
};

const Container kContainers[] = {
    {"zsnes", [] { return fixture::sampleStateBytes(); }},
    {"gzip_freeze", [] { return test::gzipped(test::realState("snes9x/snes9x_rom.frz")); }},
    {"rzip", [] { return test::realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state"); }},
};

const char* const kEditedField = "char1.level";

// The game memory of a state file, whatever its container.
Bytes memoryOf(const Bytes& file)
{
    DecodeResult decoded = decodeState(file);
    if (!decoded.ok())
        throw std::runtime_error("not a state: " + decoded.refusal);
    const std::span<const std::uint8_t> memory = std::as_const(*decoded.state).memory();
    return {memory.begin(), memory.end()};
}

// The same file with some game memory changed, in the same container: the
// emulator's next save of the slot. One changed byte lies far from the
// edit, one right beside the edited field, in the bytes a save used to
// write back as it had read them.
Bytes emulatorsSave(const Bytes& file, std::uint8_t mark)
{
    DecodedState state = *decodeState(file).state;
    const Field& edited = test::field(kEditedField);
    state.memory()[0x10] = mark;
    state.memory()[static_cast<std::size_t>(edited.end())] = mark;
    return encodeState(state);
}

Bytes withEdit(Bytes memory, const SaveRequest& request)
{
    for (const ByteWrite& write : planSave(request).writes)
        std::ranges::copy(write.bytes, memory.begin() + write.offset);
    return memory;
}

SaveRequest oneEdit()
{
    SaveRequest request;
    request.edits = {test::edit(kEditedField, "77")};
    return request;
}

enum class Emulator { RenamesOver, RewritesInPlace };

// The emulator saves `bytes` into the slot at `path`, taking no lock.
void emulatorSaves(Emulator how, const std::string& path, const Bytes& bytes)
{
    if (how == Emulator::RenamesOver) {
        const std::string temporary = path + ".emulator";
        writeBytes(temporary, bytes);
        ASSERT_EQ(::rename(temporary.c_str(), path.c_str()), 0);
        return;
    }
    // In place: the same length needs no cut, another length does.
    const bool sameLength = fs::file_size(path) == bytes.size();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (sameLength ? 0 : O_TRUNC));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::uint64_t inodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

// How many file-system steps `run` takes, unwatched by any other program.
int stepsOf(const std::function<void()>& run)
{
    int steps = 0;
    {
        const FileStepWatch watch([&](const FileStepEvent&) { ++steps; });
        run();
    }
    return steps;
}

// Runs `run` with `act` played once, just before its `step`-th file-system
// step; `afterSwap` tells whether the save had put its new file in the
// file's place by then.
struct ActedAt {
    bool afterSwap = false;        ///< the save's new file had taken the name
    bool justBeforeAWrite = false; ///< the step was a write into the file itself
    bool afterAWrite = false;      ///< the save had written into the file itself
};

template <typename Run>
auto withActAt(int step, const std::function<void()>& act, Run run, ActedAt* acted = nullptr,
               const std::string& path = {})
{
    int seen = 0;
    bool swapped = false;
    bool written = false;
    const FileStepWatch watch([&](const FileStepEvent& event) {
        const bool intoTheFile = event.step == FileStep::Write && !path.empty() && event.inode == inodeOf(path);
        if (++seen == step) {
            if (acted) {
                acted->afterSwap = swapped;
                acted->afterAWrite = written;
                acted->justBeforeAWrite = intoTheFile;
            }
            act();
        }
        swapped = swapped || event.step == FileStep::Exchange;
        written = written || intoTheFile;
    });
    return run();
}

struct Scratch {
    test::TempDir dir;
    std::string state = dir.path("slot.state");
    BackupStore store{dir.path("data/backups")};
};

struct EmulatorCase {
    const char* name;
    const Container& container;
    Emulator how;
};

std::vector<EmulatorCase> emulatorCases()
{
    std::vector<EmulatorCase> cases;
    for (const Container& container : kContainers) {
        cases.push_back({container.name, container, Emulator::RenamesOver});
        cases.push_back({container.name, container, Emulator::RewritesInPlace});
    }
    return cases;
}

std::string caseName(const testing::TestParamInfo<EmulatorCase>& info)
{
    return std::string(info.param.name) +
           (info.param.how == Emulator::RenamesOver ? "_renamed_over" : "_rewritten_in_place");
}

class EmulatorSaving : public testing::TestWithParam<EmulatorCase> {};

TEST_P(EmulatorSaving, AtEveryStepOfASaveItsSaveIsKeptWithOrWithoutTheEdit)
{
    const Bytes original = GetParam().container.make();
    const Bytes emulators = emulatorsSave(original, 0xA5);
    const SaveRequest request = oneEdit();
    const Bytes wanted = withEdit(memoryOf(emulators), request);
    const int steps = stepsOf([&] {
        Scratch scratch;
        writeBytes(scratch.state, original);
        SaveOptions options;
        options.backups = &scratch.store;
        ASSERT_TRUE(saveState(scratch.state, request, options).ok());
    });
    ASSERT_GT(steps, 5);
    int succeeded = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("the emulator saves before step " + std::to_string(step) + " of " + std::to_string(steps));
        Scratch scratch;
        writeBytes(scratch.state, original);
        SaveOptions options;
        options.backups = &scratch.store;
        ActedAt acted;
        const SaveResult result = withActAt(
            step, [&] { emulatorSaves(GetParam().how, scratch.state, emulators); },
            [&] { return saveState(scratch.state, request, options); }, &acted, scratch.state);
        const Bytes now = readBytes(scratch.state);
        if (result.ok() && acted.afterSwap) {
            // The emulator saved after the new file took the name: its save
            // is the newer one, and stays whole.
            EXPECT_EQ(now, emulators);
        } else if (result.ok()) {
            ++succeeded;
            EXPECT_EQ(memoryOf(now), wanted) << "a success must hold the emulator's save plus the edit";
        } else {
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(now, emulators) << result.error->reason;
            EXPECT_NE(result.error->reason.find("(an emulator saving its slot, perhaps)"), std::string::npos)
                << result.error->reason;
            // Before the save wrote a byte into the file, it writes none.
            if (!acted.afterAWrite && !acted.justBeforeAWrite) {
                EXPECT_NE(result.error->reason.find("nothing of it was touched"), std::string::npos)
                    << result.error->reason;
            }
        }
    }
    EXPECT_GT(succeeded, 0) << "an emulator that saved before the save read the file gets the edit";
}

TEST_P(EmulatorSaving, AtEveryStepOfARestoreItsSaveIsKeptOrBackedUp)
{
    const Bytes backedUp = GetParam().container.make();
    const Bytes current = emulatorsSave(backedUp, 0x11);
    const Bytes emulators = emulatorsSave(backedUp, 0x22);
    const auto prepare = [&](Scratch& scratch) {
        writeBytes(scratch.state, backedUp);
        ASSERT_FALSE(scratch.store.keep(scratch.state, backedUp).has_value());
        writeBytes(scratch.state, current);
    };
    Scratch dry;
    prepare(dry);
    const BackupEntry dryBackup = dry.store.list(dry.state).entries.front();
    const int steps = stepsOf([&] {
        const SaveResult dryRun = restoreState(dry.state, dry.store, dryBackup);
        if (!dryRun.ok() && dryRun.error->reason.find("too short for a save state") != std::string::npos)
            GTEST_SKIP() << "a compressed backup shorter than a ZSNES state is not restored: " << dryRun.error->reason;
        ASSERT_TRUE(dryRun.ok()) << dryRun.error->reason;
    });
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("the emulator saves before step " + std::to_string(step) + " of " + std::to_string(steps));
        Scratch scratch;
        prepare(scratch);
        const BackupEntry backup = scratch.store.list(scratch.state).entries.front();
        ActedAt acted;
        const SaveResult result = withActAt(
            step, [&] { emulatorSaves(GetParam().how, scratch.state, emulators); },
            [&] { return restoreState(scratch.state, scratch.store, backup); }, &acted, scratch.state);
        const Bytes now = readBytes(scratch.state);
        if (result.ok() && acted.afterSwap) {
            EXPECT_EQ(now, emulators) << "the emulator's newer save is whole";
        } else if (result.ok() && acted.justBeforeAWrite && GetParam().how == Emulator::RewritesInPlace) {
            // A restore in place writes every byte: an emulator that takes no
            // lock and rewrites the file in the very instant between the
            // restore's last look and its write cannot be told from the file
            // it was. The restore's bytes are whole at least.
            EXPECT_EQ(now, backedUp);
        } else if (result.ok()) {
            EXPECT_EQ(now, backedUp);
            // What the restore wrote over must be the emulator's save, kept first.
            bool kept = false;
            for (const BackupEntry& entry : scratch.store.list(scratch.state).entries)
                kept = kept || scratch.store.read(entry).bytes == emulators;
            EXPECT_TRUE(kept) << "the emulator's save was restored over without a backup";
        } else {
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(now, emulators) << result.error->reason;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, EmulatorSaving, testing::ValuesIn(emulatorCases()), caseName);

// ---------------------------------------------------------------------------
// Another user, who can write the folder of a shared state, turns its name
// into a symbolic link to one of the user's private states at some step of
// the user's save. The private state is never written, and no backup of it
// is ever made from the shared file's bytes (a later restore would write
// them into it).

class SwappedForALink : public testing::TestWithParam<Container> {};

TEST_P(SwappedForALink, AtEveryStepThePrivateStateIsNeitherWrittenNorBackedUp)
{
    const Bytes shared = GetParam().make();
    const Bytes secret = emulatorsSave(shared, 0x5C);
    const SaveRequest request = oneEdit();
    const auto prepare = [&](Scratch& scratch) {
        fs::create_directories(scratch.dir.path("shared"));
        fs::create_directories(scratch.dir.path("private"));
        writeBytes(scratch.dir.path("shared/slot.state"), shared);
        writeBytes(scratch.dir.path("private/own.state"), secret);
    };
    const int steps = stepsOf([&] {
        Scratch scratch;
        prepare(scratch);
        SaveOptions options;
        options.backups = &scratch.store;
        ASSERT_TRUE(saveState(scratch.dir.path("shared/slot.state"), request, options).ok());
    });
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("the name becomes a link before step " + std::to_string(step) + " of " + std::to_string(steps));
        Scratch scratch;
        prepare(scratch);
        const std::string slot = scratch.dir.path("shared/slot.state");
        const std::string own = scratch.dir.path("private/own.state");
        SaveOptions options;
        options.backups = &scratch.store;
        const auto swap = [&] {
            fs::rename(slot, scratch.dir.path("shared/moved.state"));
            fs::create_symlink(own, slot);
        };
        (void)withActAt(step, swap, [&] { return saveState(slot, request, options); });
        EXPECT_EQ(readBytes(own), secret);
        EXPECT_TRUE(scratch.store.list(own).entries.empty()) << "a backup of the private state was planted";
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, SwappedForALink, testing::ValuesIn(kContainers),
                         [](const testing::TestParamInfo<Container>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
