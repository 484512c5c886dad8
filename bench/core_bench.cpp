// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Load and save of the sample save state through the core, each beside the
// least the system needs for the same job. The interesting figure is the
// ratio core / floor, which stays comparable between machines where the
// absolute times do not.
//
// A save reads each region it writes, writes it in one piece and syncs
// it to the disk; with a backup store it first copies the whole file and
// writes the record of the save beside it (what lets the next open put a
// killed save right), and removes the record after the sync. The floors do
// exactly those system calls and nothing else, so the ratio shows what the
// core adds: the locks, measuring the file again, holding off signals, the
// conversions and, for backups, the bookkeeping of the store (walking to its
// folder and checking each folder on the way, numbering, the checksum, the
// checks that the file is still the one written, and pruning).
//
// Every save changes the file: each iteration writes the gold the previous
// one did not, because a save that would change no byte is skipped before
// its first write and would measure nothing but the checks.

#include "bench_files.h"
#include "sample_state.h"
#include "state/store/backup_store.h"
#include "state/game/field_map.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::awaitNextFileTime;
using bench::onWallClock;
using namespace quelmar;

// One folder for the whole run, removed at exit: the sample file, the core's
// backup store and the floor's copies all live in it, on the same file system,
// and never in the user's home.
class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        m_samplePath = (fs::path(m_folder) / "sample.zst").string();
        fixture::writeSampleState(m_samplePath);
        m_floorCopies = (fs::path(m_folder) / "floor-copies").string();
        fs::create_directory(m_floorCopies);
    }
    ~BenchFolder() { fs::remove_all(m_folder); }

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    [[nodiscard]] const std::string& samplePath() const { return m_samplePath; }
    [[nodiscard]] std::string backupRoot() const { return (fs::path(m_folder) / "backups").string(); }
    /// Where the backup floor writes its copy, a folder that already exists.
    [[nodiscard]] const std::string& floorCopies() const { return m_floorCopies; }

private:
    std::string m_folder;
    std::string m_samplePath;
    std::string m_floorCopies;
};

const BenchFolder& benchFolder()
{
    static const BenchFolder folder;
    return folder;
}

const std::string& samplePath()
{
    return benchFolder().samplePath();
}

// The two golds the saves take in turns: the sample's own and one less.
constexpr std::array<std::int64_t, 2> kGolds = {9999999, 9999998};

const Field& goldField()
{
    return *findFieldByControl("txtGP", -1);
}

// What File > Save hands the core after the sample was opened and its gold
// changed to kGolds[turn]: every field's text, the check boxes and the item
// storage as asked; and the values the editor loaded, which it passes so that
// a file saved meanwhile by the emulator is not overwritten.
struct EditorSave {
    std::array<SaveRequest, 2> requests;
    std::array<StateValues, 2> loaded;
};

EditorSave editorSave(bool everyOption)
{
    const LoadResult sample = loadState(samplePath());
    if (!sample.ok())
        throw std::runtime_error("the sample does not load: " + sample.error->reason);
    EditorSave save;
    for (std::size_t turn = 0; turn < kGolds.size(); ++turn) {
        StateValues& values = save.loaded[turn];
        values = sample.values;
        SaveRequest& request = save.requests[turn];
        for (FieldValue& value : values.fields) {
            if (value.field == &goldField())
                value.value = kGolds[turn];
            request.edits.push_back(unchangedEdit(value));
        }
        if (everyOption) {
            request.maxExperience.fill(true);
            request.killEnemy.fill(true);
            request.fillItemStorage = true;
        }
    }
    return save;
}

// Which of kGolds the next save writes: the one the file does not hold now.
std::size_t firstTurn()
{
    const LoadResult now = loadState(samplePath());
    if (!now.ok())
        throw std::runtime_error("the sample does not load: " + now.error->reason);
    return now.values.valueOf(goldField().name) == kGolds[0] ? 1 : 0;
}

int openOrThrow(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    return fd;
}

bool readWhole(int fd, std::span<std::uint8_t> bytes, std::int64_t offset)
{
    return ::pread(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
}

bool writeWhole(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset)
{
    return ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
}

// The regions a save writes, each already holding its new bytes: writes less
// than a page apart share one, as in the core, so that the floor makes the
// same reads and writes the core does.
std::vector<ByteSpan> regionsOf(std::vector<ByteWrite> writes, const std::vector<std::uint8_t>& file)
{
    constexpr std::int64_t kRegionGap = 4096;
    std::ranges::sort(writes, {}, &ByteWrite::offset);
    std::vector<ByteSpan> regions;
    for (const ByteWrite& write : writes) {
        if (regions.empty() || write.offset - regions.back().end() > kRegionGap)
            regions.push_back({write.offset, {}});
        ByteSpan& region = regions.back();
        const std::int64_t end = std::max(region.end(), write.end());
        region.bytes.assign(file.begin() + region.offset, file.begin() + end);
    }
    for (ByteSpan& region : regions) {
        for (const ByteWrite& write : writes) {
            if (write.offset >= region.offset && write.end() <= region.end())
                std::ranges::copy(write.bytes, region.bytes.begin() + (write.offset - region.offset));
        }
    }
    return regions;
}

// The regions of both turns of a save, over the sample's bytes.
std::array<std::vector<ByteSpan>, 2> floorRegions(bool everyOption)
{
    const EditorSave save = editorSave(everyOption);
    const std::vector<std::uint8_t> file = fixture::readBytes(samplePath());
    std::array<std::vector<ByteSpan>, 2> regions;
    for (std::size_t turn = 0; turn < regions.size(); ++turn)
        regions[turn] = regionsOf(writesInFile(planSave(save.requests[turn]).writes, kZsnesWramOffset), file);
    return regions;
}

// A backup that no crash can leave half written, and the record that lets
// the next open put a killed save right, and nothing more: read the whole
// file, write it to a new file beside where it will stay, sync it, rename it
// (over the previous copy, which stands in for the store's pruning of one old
// backup); write the record (as long as the core's: the regions' new bytes
// in hex and a few lines), sync it; sync the folder once for both names.
bool floorCopyAndRecord(int fd, std::vector<std::uint8_t>& whole, std::span<const std::uint8_t> record)
{
    const std::string& folder = benchFolder().floorCopies();
    const std::string temporary = folder + "/copy.tmp";
    if (!readWhole(fd, whole, 0))
        return false;
    const int copy = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copy < 0)
        return false;
    bool ok = ::write(copy, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size());
    ok = ok && ::fsync(copy) == 0;
    ok = ::close(copy) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), (folder + "/copy").c_str()) == 0;
    const int note = ::open((folder + "/record").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ok = ok && note >= 0 && ::write(note, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ok = ok && ::fsync(note) == 0;
    if (note >= 0)
        ok = ::close(note) == 0 && ok;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    if (!ok) {
        ::unlink(temporary.c_str());
        ::unlink((folder + "/record").c_str());
    }
    return ok;
}

// What no save can leave out: one open, one read and one write of each
// region, the sync, the close; with `whole`, the backup and record floor
// between the reads and the writes, where the core keeps its copy, and the
// record's removal after the sync.
bool floorSaveOnce(const std::string& path, const std::vector<ByteSpan>& regions, std::vector<std::uint8_t>& scratch,
                   std::vector<std::uint8_t>* whole)
{
    const int fd = openOrThrow(path, O_RDWR);
    bool ok = true;
    for (const ByteSpan& region : regions) {
        scratch.resize(region.bytes.size());
        ok = ok && readWhole(fd, scratch, region.offset);
    }
    if (whole) {
        // Two hex digits a byte, and the record's other lines.
        std::size_t recordSize = 300;
        for (const ByteSpan& region : regions)
            recordSize += 2 * region.bytes.size() + 30;
        const std::vector<std::uint8_t> record(recordSize, 'a');
        ok = ok && floorCopyAndRecord(fd, *whole, record);
    }
    for (const ByteSpan& region : regions)
        ok = ok && writeWhole(fd, region.bytes, region.offset);
    ok = ok && ::fdatasync(fd) == 0;
    if (whole)
        ok = ::unlink((benchFolder().floorCopies() + "/record").c_str()) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

void coreLoad(benchmark::State& state)
{
    const std::string& path = samplePath();
    for (auto _ : state) {
        LoadResult result = loadState(path);
        if (!result.ok()) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

// The same two reads the core makes: the fields with the experience and kill
// markers that follow them, and the item storage.
void floorLoad(benchmark::State& state)
{
    const std::string& path = samplePath();
    std::array<std::uint8_t, kLastSavedPosition - kCharacterBase + 1> fields{};
    std::array<std::uint8_t, kLastItemStoragePosition - kItemStoragePosition + 1> items{};
    for (auto _ : state) {
        const int fd = openOrThrow(path, O_RDONLY);
        const bool ok = readWhole(fd, fields, kCharacterBase - 1) && readWhole(fd, items, kItemStoragePosition - 1);
        ::close(fd);
        if (!ok) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(items);
    }
}

// The system calls a load makes, in the core's order, without the decoding:
// the open with its check that the file is a regular one, the shared locks
// (open-file-description and BSD), measuring the file again under them, the
// look at the first bytes that tells the format, the two reads, the close.
// Tells what the locks cost from what the core's own code costs.
void coreLoadSystemCalls(benchmark::State& state)
{
    const std::string& path = samplePath();
    std::array<std::uint8_t, kLastSavedPosition - kCharacterBase + 1> fields{};
    std::array<std::uint8_t, kLastItemStoragePosition - kItemStoragePosition + 1> items{};
    struct flock shared {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    for (auto _ : state) {
        const int fd = openOrThrow(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        struct stat info {};
        std::array<std::uint8_t, 32> head{};
        bool ok = ::fstat(fd, &info) == 0 && ::fcntl(fd, F_OFD_SETLK, &shared) == 0 &&
                  ::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &info) == 0;
        ok = ok && readWhole(fd, head, 0);
        ok = ok && readWhole(fd, fields, kCharacterBase - 1) && readWhole(fd, items, kItemStoragePosition - 1);
        ::close(fd);
        if (!ok) {
            state.SkipWithError("lock or read failed");
            break;
        }
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(items);
    }
}

// The core's save as the editor calls it, without and with a backup store.
void runCoreSave(benchmark::State& state, bool everyOption, BackupStore* backups)
{
    const std::string& path = samplePath();
    const EditorSave save = editorSave(everyOption);
    std::size_t turn = firstTurn();
    for (auto _ : state) {
        awaitNextFileTime(state);
        SaveOptions options;
        options.expected = &save.loaded[1 - turn];
        options.backups = backups;
        SaveResult result = saveState(path, save.requests[turn], options);
        if (!result.ok() || !result.changedBytes) {
            state.SkipWithError(result.ok() ? "the save changed nothing" : "save failed");
            break;
        }
        benchmark::DoNotOptimize(result);
        turn = 1 - turn;
    }
}

void coreSave(benchmark::State& state)
{
    runCoreSave(state, state.range(0) != 0, nullptr);
}

void runFloorSave(benchmark::State& state, bool everyOption, bool withBackup)
{
    const std::string& path = samplePath();
    const std::array<std::vector<ByteSpan>, 2> regions = floorRegions(everyOption);
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> whole(fixture::kSampleSize);
    std::size_t turn = firstTurn();
    for (auto _ : state) {
        awaitNextFileTime(state);
        if (!floorSaveOnce(path, regions[turn], scratch, withBackup ? &whole : nullptr)) {
            state.SkipWithError("a read, write, copy or sync failed");
            break;
        }
        turn = 1 - turn;
    }
    state.SetLabel(std::to_string(regions[0].size()) + (regions[0].size() == 1 ? " region" : " regions"));
}

void floorSave(benchmark::State& state)
{
    runFloorSave(state, state.range(0) != 0, false);
}

void coreSaveWithBackup(benchmark::State& state)
{
    BackupStore store(benchFolder().backupRoot());
    runCoreSave(state, false, &store);
}

void floorSaveWithBackup(benchmark::State& state)
{
    runFloorSave(state, false, true);
}

// The parts of a save that touch no file, to tell conversion from system time.
void corePlanSave(benchmark::State& state)
{
    const SaveRequest request = editorSave(state.range(0) != 0).requests[0];
    for (auto _ : state) {
        SavePlan plan = planSave(request);
        benchmark::DoNotOptimize(plan);
    }
}

} // namespace

// bench/core.sh runs these with random interleaving and prints the ratios.
BENCHMARK(floorLoad)->Apply(onWallClock);
BENCHMARK(coreLoad)->Apply(onWallClock);
BENCHMARK(coreLoadSystemCalls)->Apply(onWallClock);
BENCHMARK(floorSave)->ArgName("every_option")->Arg(0)->Arg(1)->Apply(onWallClock);
BENCHMARK(coreSave)->ArgName("every_option")->Arg(0)->Arg(1)->Apply(onWallClock);
BENCHMARK(floorSaveWithBackup)->Apply(onWallClock);
BENCHMARK(coreSaveWithBackup)->Apply(onWallClock);
BENCHMARK(corePlanSave)->ArgName("every_option")->Arg(0)->Arg(1)->Apply(onWallClock);

BENCHMARK_MAIN();
