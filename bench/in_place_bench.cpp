// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Load and save of the uncompressed states whose game memory moves with what
// the emulator put before it, so that a load must walk the whole file: bare
// bsnes 115 core data (its cartridge RAM moves WRAM), Beetle Supafaust's
// sections and Mesen-S's blocks (the ROM's name moves everything after it).
// Each is a real state from the shared set beside the project, beside the
// least the job needs:
// - load: read the whole file;
// - save: read the whole file, write the four bytes of the gold, fdatasync.
// The core's save does more on purpose: it holds a lock, and compares the
// whole file just before its write and after its sync, so that an emulator
// saving at the same moment is noticed (see in_place_write.cpp).
//
// Part of core-bench; bench/core.sh prints the ratios.

#include "bench_files.h"
#include "sample_state.h"
#include "state/formats/state_decoder.h"
#include "state/game/field_map.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::awaitNextFileTime;
using bench::readFile;
using namespace quelmar;
using Bytes = std::vector<std::uint8_t>;

// The samples, by the benchmark's argument.
const std::array<std::string, 3> kSamples = {
    std::string(QUELMAR_SHARED_STATES) + "/bsnes/bsnes115_rom_echo.bin",
    std::string(QUELMAR_SHARED_STATES) + "/supafaust/supafaust_rom_echo.bin",
    std::string(QUELMAR_SHARED_STATES) + "/mesen/mesens_rom_echo.bin",
};

// Two copies of one sample in a folder of its own, removed at exit: one the
// core works on, one the floor does; and where the sample's game memory lies,
// found once by the core's decoder, outside any timing.
class SampleFolder {
public:
    explicit SampleFolder(const std::string& sample)
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-bench-in-place-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        if (!fs::exists(sample))
            return;
        const Bytes bytes = readFile(sample);
        const DecodeResult decoded = decodeState(bytes);
        if (!decoded.ok())
            return;
        m_memoryAt = static_cast<std::size_t>(decoded.state->memoryOffset);
        fixture::writeBytes(corePath(), bytes);
        fixture::writeBytes(floorPath(), bytes);
        m_present = true;
    }
    ~SampleFolder() { fs::remove_all(m_folder); }
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    [[nodiscard]] std::string corePath() const { return m_folder + "/core.state"; }
    [[nodiscard]] std::string floorPath() const { return m_folder + "/floor.state"; }
    [[nodiscard]] std::size_t memoryAt() const { return m_memoryAt; }
    [[nodiscard]] bool present() const { return m_present; }

private:
    std::string m_folder;
    std::size_t m_memoryAt = 0;
    bool m_present = false;
};

const SampleFolder* folderFor(benchmark::State& state)
{
    static const std::array<SampleFolder, 3> folders = {SampleFolder(kSamples[0]), SampleFolder(kSamples[1]),
                                                        SampleFolder(kSamples[2])};
    const SampleFolder& folder = folders.at(static_cast<std::size_t>(state.range(0)));
    if (!folder.present()) {
        state.SkipWithError("the sample is not there");
        return nullptr;
    }
    return &folder;
}

// The gold the saves write in turns, so that every save changes the file.
constexpr std::array<std::int32_t, 2> kGolds = {1000, 1001};

std::size_t firstTurn(const std::string& path)
{
    return loadState(path).values.valueOf("gold") == kGolds[0] ? 1 : 0;
}

void coreLoadInPlace(benchmark::State& state)
{
    const SampleFolder* files = folderFor(state);
    if (!files)
        return;
    for (auto _ : state) {
        LoadResult result = loadState(files->corePath());
        if (!result.ok()) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void floorLoadInPlace(benchmark::State& state)
{
    const SampleFolder* files = folderFor(state);
    if (!files)
        return;
    for (auto _ : state) {
        Bytes bytes = readFile(files->floorPath());
        benchmark::DoNotOptimize(bytes);
    }
}

void coreSaveInPlace(benchmark::State& state)
{
    const SampleFolder* files = folderFor(state);
    if (!files)
        return;
    std::size_t turn = firstTurn(files->corePath());
    for (auto _ : state) {
        awaitNextFileTime(state);
        SaveRequest request;
        request.edits.push_back({findFieldByName("gold"), std::to_string(kGolds[turn]), std::nullopt});
        SaveResult result = saveState(files->corePath(), request);
        if (!result.ok() || !result.changedBytes) {
            state.SkipWithError(result.error ? result.error->reason.c_str() : "the save changed nothing");
            break;
        }
        turn = 1 - turn;
    }
}

void floorSaveInPlace(benchmark::State& state)
{
    const SampleFolder* files = folderFor(state);
    if (!files)
        return;
    const std::string path = files->floorPath();
    const std::size_t goldAt = files->memoryAt() + kGoldAddress;
    std::size_t turn = firstTurn(path);
    for (auto _ : state) {
        awaitNextFileTime(state);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct stat info {};
        bool ok = fd >= 0 && ::fstat(fd, &info) == 0;
        Bytes bytes(ok ? static_cast<std::size_t>(info.st_size) : 0);
        ok = ok && ::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        ok = ok && ::pwrite(fd, &kGolds[turn], 4, static_cast<off_t>(goldAt)) == 4;
        ok = ok && ::fdatasync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        if (!ok) {
            state.SkipWithError("a read, write or sync failed");
            break;
        }
        turn = 1 - turn;
    }
}

// One case for each sample, on the wall clock.
void forEachSample(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("sample")->Arg(0)->Arg(1)->Arg(2);
    bench::onWallClock(bench);
}

} // namespace

BENCHMARK(floorLoadInPlace)->Apply(forEachSample);
BENCHMARK(coreLoadInPlace)->Apply(forEachSample);
BENCHMARK(floorSaveInPlace)->Apply(forEachSample);
BENCHMARK(coreSaveInPlace)->Apply(forEachSample);
