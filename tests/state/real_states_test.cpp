// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The save states real emulators wrote, plain and compressed: each is told
// apart by its content, its game memory holds the test ROM's pattern, and a
// save changes exactly the edited bytes of the decompressed data, keeping
// the container and its compression. The compressed data is inflated with
// zlib here, not with the core's own library.
#include "real_states.h"
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/formats/state_decoder.h"
#include "state/formats/load_state.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using fixture::readBytes;
using fixture::writeBytes;
using test::decompressed;
using test::realState;
using test::TempDir;

using Bytes = std::vector<std::uint8_t>;

enum class Copy {
    AsWritten, ///< the emulator's file itself
    Gzipped,   ///< compressed with gzip (zlib) here
    Gunzipped, ///< a gzip file's data, decompressed here
    Rzipped,   ///< put in an RZIP container (zlib) here, in chunks of 64 KiB
};

struct RealStateCase {
    const char* name;
    const char* file;
    Copy copy;
    const char* format;     ///< as show prints it
    std::int64_t memoryAt;  ///< WRAM's offset in the decompressed data, from tests/data/states/README.md
};

constexpr const char* kAccuracy = "retroarch/ra114_bsnes-mercury-accuracy_rom.state";
constexpr const char* kBalanced = "retroarch/ra114_bsnes-mercury-balanced_rom.state";
constexpr const char* kBalancedRzip = "retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state";
constexpr const char* kBalancedCartridgeRam = "retroarch/ra114_bsnes-mercury-balanced_rom_sram8k.state";
constexpr const char* kPerformance = "retroarch/bsnes-mercury-performance_rom.core-data.state";
constexpr const char* kRetroArchSnes9x = "snes9x/ejs-ra121-snes9x_rom.state";
constexpr const char* kFreeze = "snes9x/snes9x_rom.frz";
constexpr const char* kFaust = "mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0";
constexpr const char* kMednafenSnes = "mednafen/mednafen-snes_rom.d2f640df6db6e0bc0f9b1d36b51b6fa1.mca";

const RealStateCase kRealStates[] = {
    {"retroarch_bsnes_accuracy", kAccuracy, Copy::AsWritten, "retroarch+bsnes-mercury-accuracy", 0x2AB3},
    {"retroarch_bsnes_balanced", kBalanced, Copy::AsWritten, "retroarch+bsnes-mercury-balanced", 0x2AB3},
    {"retroarch_bsnes_balanced_rzip", kBalancedRzip, Copy::AsWritten, "retroarch+bsnes-mercury-balanced (rzip)",
     0x2AB3},
    {"retroarch_bsnes_cartridge_ram", kBalancedCartridgeRam, Copy::AsWritten, "retroarch+bsnes-mercury-balanced",
     0x4AB3},
    {"bsnes_performance_core_data", kPerformance, Copy::AsWritten, "retroarch+bsnes-mercury-performance", 0x2AA3},
    {"bsnes_performance_core_data_rzip", kPerformance, Copy::Rzipped, "retroarch+bsnes-mercury-performance (rzip)",
     0x2AA3},
    {"retroarch_snes9x", kRetroArchSnes9x, Copy::AsWritten, "retroarch+snes9x", 0x10BA7},
    {"retroarch_snes9x_rzip", kRetroArchSnes9x, Copy::Rzipped, "retroarch+snes9x (rzip)", 0x10BA7},
    {"snes9x_freeze", kFreeze, Copy::AsWritten, "snes9x", 0x10B97},
    {"snes9x_freeze_gzip", kFreeze, Copy::Gzipped, "snes9x (gzip)", 0x10B97},
    {"mednafen_snes_faust_gzip", kFaust, Copy::AsWritten, "mednafen+snes_faust (gzip)", 0x2A0F9},
    {"mednafen_snes_faust", kFaust, Copy::Gunzipped, "mednafen+snes_faust", 0x2A0F9},
    {"mednafen_snes_gzip", kMednafenSnes, Copy::AsWritten, "mednafen+snes (gzip)", 0x308},
    {"mednafen_snes", kMednafenSnes, Copy::Gunzipped, "mednafen+snes", 0x308},
};

constexpr std::uint32_t kTestChunkSize = 65536;

Bytes copyOf(const RealStateCase& row)
{
    const Bytes bytes = realState(row.file);
    switch (row.copy) {
    case Copy::Gzipped:
        return test::gzipped(bytes, "state");
    case Copy::Gunzipped:
        return decompressed(bytes);
    case Copy::Rzipped:
        return test::rzipped(bytes, kTestChunkSize);
    case Copy::AsWritten:
        break;
    }
    return bytes;
}

bool isCompressedFile(const Bytes& bytes)
{
    return (bytes.size() > 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) ||
           (bytes.size() > 6 && std::equal(bytes.begin(), bytes.begin() + 6, "#RZIPv"));
}

// Everything a save can write, with values the ROM's memory does not hold.
SaveRequest everyKindOfEdit()
{
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("char2.power", "54321"),
                     test::edit("gold", "-5"), test::edit("enemy3.hp", "7"),
                     test::edit("char1.spell1", "24-Heal 1")};
    request.maxExperience = {false, true};
    request.killEnemy = {true, false, false};
    request.fillItemStorage = true;
    return request;
}

// The bytes of the decompressed data a save of `request` may change.
std::vector<bool> editableBytes(std::size_t size, std::int64_t memoryAt, const SaveRequest& request)
{
    std::vector<bool> editable(size, false);
    for (const ByteWrite& write : planSave(request).writes)
        std::fill_n(editable.begin() + memoryAt + write.offset, write.bytes.size(), true);
    return editable;
}

std::int64_t inodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_ino) : -1;
}

class RealStates : public testing::TestWithParam<RealStateCase> {};

TEST_P(RealStates, AreToldApartByContentAndHoldTheRomsPattern)
{
    const RealStateCase& row = GetParam();
    TempDir dir;
    // A name no emulator gives its states: only the content counts.
    const std::string path = dir.path("state.bin");
    const Bytes bytes = copyOf(row);
    writeBytes(path, bytes);

    const DecodeResult decoded = decodeState(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->memoryOffset, row.memoryAt);

    const GameMemoryResult memory = readGameMemory(path);
    ASSERT_TRUE(memory.ok()) << memory.error->reason;
    EXPECT_EQ(memory.format.displayName(), row.format);
    ASSERT_EQ(memory.memory.size(), 0x20000u);
    EXPECT_EQ(test::firstPatternMismatch(memory.memory), -1);

    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error->reason;
    EXPECT_EQ(loaded.format.displayName(), row.format);
    // Character 1's HP (left) lies at $1DC4..$1DC5, inside the pattern.
    EXPECT_EQ(loaded.values.valueOf("char1.hp_left"), 0x1312);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_P(RealStates, SaveChangesExactlyTheEditedBytesAndKeepsTheContainer)
{
    const RealStateCase& row = GetParam();
    TempDir dir;
    const std::string path = dir.path("state.bin");
    const Bytes before = copyOf(row);
    writeBytes(path, before);
    const std::int64_t inodeBefore = inodeOf(path);
    BackupStore backups(dir.path("backups"));
    SaveOptions options;
    options.backups = &backups;
    const SaveRequest request = everyKindOfEdit();

    const SaveResult result = saveState(path, request, options);

    ASSERT_TRUE(result.ok()) << (result.error ? result.error->reason : "refused");
    EXPECT_TRUE(result.changedBytes);
    const Bytes after = readBytes(path);
    const Bytes dataBefore = decompressed(before);
    const Bytes dataAfter = decompressed(after);
    ASSERT_EQ(dataAfter.size(), dataBefore.size());
    const std::vector<bool> editable = editableBytes(dataBefore.size(), row.memoryAt, request);
    for (std::size_t i = 0; i < dataBefore.size(); ++i)
        ASSERT_TRUE(dataAfter[i] == dataBefore[i] || editable[i]) << "byte " << i << " of the data changed";

    // The same container, compressed the same way.
    EXPECT_EQ(isCompressedFile(after), isCompressedFile(before));
    if (!isCompressedFile(before)) {
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(inodeOf(path), inodeBefore) << "a plain file is written in place";
    } else if (before[0] == '#') {
        // Signature, version and chunk size; then the total, which is unchanged.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 20, after.begin()));
    } else {
        // The gzip header, name included, is kept as it was.
        const std::size_t header = row.copy == Copy::Gzipped ? 16 : 10;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(header), after.begin()));
    }

    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error->reason;
    EXPECT_EQ(loaded.format.displayName(), row.format);
    EXPECT_EQ(loaded.values.valueOf("char1.level"), 99);
    EXPECT_EQ(loaded.values.valueOf("char2.power"), 54321);
    EXPECT_EQ(loaded.values.valueOf("gold"), -5);
    EXPECT_EQ(loaded.values.valueOf("enemy3.hp"), 7);
    EXPECT_EQ(loaded.values.valueOf("char1.spell1"), 24);

    // The backup is the whole file as it was on disk, container and all.
    const std::vector<BackupEntry> kept = backups.list(path).entries;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(backups.read(kept.front()).bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Rows, RealStates, testing::ValuesIn(kRealStates),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What a compressed save does to the file beyond its bytes.

struct CompressedFile {
    TempDir dir;
    std::string path = dir.path("slot.state");
    Bytes bytes = realState(kBalancedRzip);

    CompressedFile() { writeBytes(path, bytes); }

    [[nodiscard]] std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }
};

SaveRequest levelRequest(const char* level)
{
    SaveRequest request;
    request.edits = {test::edit("char1.level", level)};
    return request;
}

TEST(CompressedSave, ReplacesALinksTargetKeepingTheModeWhileAnotherHardLinkKeepsTheOldFile)
{
    CompressedFile file;
    ASSERT_EQ(::chmod(file.path.c_str(), 0640), 0);
    const std::string link = file.dir.path("link.state");
    const std::string hardLink = file.dir.path("hard.state");
    fs::create_symlink("slot.state", link);
    fs::create_hard_link(file.path, hardLink);

    const SaveResult result = saveState(link, levelRequest("77"));

    ASSERT_TRUE(result.ok()) << result.error->reason;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "slot.state");
    EXPECT_EQ(loadState(file.path).values.valueOf("char1.level"), 77);
    struct stat info {};
    ASSERT_EQ(::stat(file.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(readBytes(hardLink), file.bytes) << "the other hard link keeps the old file";
    EXPECT_EQ(file.folderEntries(), (std::vector<std::string>{"hard.state", "link.state", "slot.state"}))
        << "no temporary file is left";
}

TEST(CompressedSave, WritesNothingWhenTheValuesAreAlreadyThere)
{
    CompressedFile file;
    const LoadResult loaded = loadState(file.path);
    ASSERT_TRUE(loaded.ok());
    const std::int64_t inode = inodeOf(file.path);
    const std::string level = std::to_string(*loaded.values.valueOf("char1.level"));

    const SaveResult result = saveState(file.path, levelRequest(level.c_str()));

    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.changedBytes);
    EXPECT_EQ(inodeOf(file.path), inode);
    EXPECT_EQ(readBytes(file.path), file.bytes);
}

TEST(CompressedSave, LeavesAFileTheEmulatorChangedSinceTheLoad)
{
    CompressedFile file;
    LoadResult loaded = loadState(file.path);
    ASSERT_TRUE(loaded.ok());
    // What the editor showed: the file as it was before the emulator saved again.
    StateValues shown = loaded.values;
    for (FieldValue& value : shown.fields) {
        if (value.field->name == "gold")
            value.value += 1;
    }
    SaveOptions options;
    options.expected = &shown;

    const SaveResult result = saveState(file.path, levelRequest("5"), options);

    ASSERT_TRUE(result.changedOnDisk.has_value());
    EXPECT_EQ(result.changedOnDisk->valueOf("gold"), loaded.values.valueOf("gold"));
    EXPECT_EQ(readBytes(file.path), file.bytes);
}

TEST(CompressedSave, RestorePutsTheBackupBackWhole)
{
    CompressedFile file;
    BackupStore backups(file.dir.path("backups"));
    SaveOptions options;
    options.backups = &backups;
    ASSERT_TRUE(saveState(file.path, levelRequest("1"), options).ok());
    const std::vector<BackupEntry> kept = backups.list(file.path).entries;
    ASSERT_EQ(kept.size(), 1u);
    const auto inode = [&] {
        struct stat status {};
        EXPECT_EQ(::stat(file.path.c_str(), &status), 0);
        return status.st_ino;
    };
    const ino_t before = inode();

    const SaveResult restored = restoreState(file.path, backups, kept.front());

    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    EXPECT_TRUE(restored.changedBytes);
    EXPECT_EQ(readBytes(file.path), file.bytes);
    EXPECT_NE(inode(), before) << "a compressed state is put back by a rename, never in place";
    EXPECT_EQ(backups.list(file.path).entries.size(), 2u) << "what the restore replaced is kept too";
}

// A compressed state can be far shorter than the least a ZSNES state needs
// (11161 bytes); its backup is judged by its own format, so it goes back.
struct SmallStateCase {
    const char* name;
    std::function<Bytes()> make;
};

const SmallStateCase kSmallStates[] = {
    {"mednafen_snes_mca", [] { return realState("mednafen/mednafen-snes_rom.d2f640df6db6e0bc0f9b1d36b51b6fa1.mca"); }},
    {"snes9x_gzip_freeze", [] { return test::gzipped(realState("snes9x/snes9x_rom.frz")); }},
};

class SmallCompressedState : public testing::TestWithParam<SmallStateCase> {};

TEST_P(SmallCompressedState, IsSavedAndRestored)
{
    const Bytes original = GetParam().make();
    ASSERT_LT(original.size(), 11161u);
    TempDir dir;
    const std::string path = dir.path("slot.mca");
    writeBytes(path, original);
    BackupStore backups(dir.path("backups"));
    SaveOptions options;
    options.backups = &backups;
    ASSERT_TRUE(saveState(path, levelRequest("9"), options).ok());
    const std::vector<BackupEntry> kept = backups.list(path).entries;
    ASSERT_EQ(kept.size(), 1u);

    const SaveResult restored = restoreState(path, backups, kept.front());

    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    EXPECT_TRUE(restored.changedBytes);
    EXPECT_EQ(readBytes(path), original);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmallCompressedState, testing::ValuesIn(kSmallStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Another open of the file holding an exclusive lock, as another program's save would.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &request) == 0;
    }
    ~ExclusiveLock() { release(); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    [[nodiscard]] bool locked() const { return m_locked; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_locked = false;
};

TEST(CompressedSave, StartsAgainOnTheNewFileWhenTheOldOneWasReplacedWhileItWaited)
{
    // An emulator saving the slot writes a new file and renames it over the
    // old one, which the save has open and is waiting to lock.
    CompressedFile file;
    ExclusiveLock emulator(file.path);
    ASSERT_TRUE(emulator.locked());
    test::FileWatch watch(file.path);
    SaveOptions options;
    options.lockWait = std::chrono::seconds(20);
    auto save = std::async(std::launch::async, [&] { return saveState(file.path, levelRequest("3"), options); });
    while (watch.take().opens == 0)
        std::this_thread::yield();

    const Bytes emulatorsNewFile = realState(kBalanced);
    const std::string written = file.dir.path("emulator.tmp");
    writeBytes(written, emulatorsNewFile);
    fs::rename(written, file.path);
    emulator.release();
    const SaveResult result = save.get();

    ASSERT_TRUE(result.ok()) << result.error->reason;
    const LoadResult loaded = loadState(file.path);
    EXPECT_EQ(loaded.format.displayName(), "retroarch+bsnes-mercury-balanced") << "the emulator's new file was edited";
    EXPECT_EQ(loaded.values.valueOf("char1.level"), 3);
}

// ---------------------------------------------------------------------------
// ZSNES: the game memory 3091 bytes in, behind either version of its header
// (a file without it is refused: see damaged_states_test.cpp).

TEST(ZsnesState, WithEitherHeaderIsAZsnesState)
{
    const std::string headers[] = {std::string("ZSNES Save State File V143\x1A\x8F", 28),
                                   std::string("ZSNES Save State File V0.6\x1A\x3C", 28)};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header.substr(0, 26));
        Bytes bytes = fixture::sampleStateBytes();
        std::copy(header.begin(), header.end(), bytes.begin());
        TempDir dir;
        const std::string path = dir.path("slot.zst");
        writeBytes(path, bytes);

        const LoadResult loaded = loadState(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error->reason;
        EXPECT_EQ(loaded.format.displayName(), "zsnes");
        for (const fixture::SampleValue& sample : fixture::sampleValues())
            EXPECT_EQ(loaded.values.valueOf(sample.name), sample.value) << sample.name;
        ASSERT_TRUE(saveState(path, levelRequest("7")).ok());
        EXPECT_EQ(test::differingPositions(bytes, readBytes(path)), std::vector<int>{10710});
    }
}

} // namespace
} // namespace quelmar
