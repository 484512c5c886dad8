// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Load and save of the sample save state through the core, each beside the
// least the system needs for the same job: one open, the same reads or
// writes, one close. The interesting figure is the ratio core / floor, which
// stays comparable between machines where the absolute times do not.

#include "sample_state.h"
#include "state/field_map.h"
#include "state/load_state.h"
#include "state/save_state.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace quelmar;

// One sample file for the whole run, in a folder removed at exit.
class SampleFile {
public:
    SampleFile()
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        m_path = (fs::path(m_folder) / "sample.zst").string();
        fixture::writeSampleState(m_path);
    }
    ~SampleFile() { fs::remove_all(m_folder); }

    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

const SampleFile& sampleFile()
{
    static const SampleFile file;
    return file;
}

// What File > Save hands the core after the sample was opened and left as
// loaded: every field's text, no check box ticked, item storage off.
SaveRequest fullRequest(bool everyOption)
{
    const LoadResult loaded = loadState(sampleFile().path());
    if (!loaded.ok())
        throw std::runtime_error("the sample does not load: " + loaded.error->reason);
    SaveRequest request;
    for (const FieldValue& value : loaded.values.fields)
        request.edits.push_back(unchangedEdit(value));
    if (everyOption) {
        request.maxExperience.fill(true);
        request.killEnemy.fill(true);
        request.fillItemStorage = true;
    }
    return request;
}

int openOrThrow(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    return fd;
}

void coreLoad(benchmark::State& state)
{
    const std::string& path = sampleFile().path();
    for (auto _ : state) {
        LoadResult result = loadState(path);
        if (!result.ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result);
    }
}

// The loaded fields lie in one run of bytes; a load cannot read less.
void floorLoad(benchmark::State& state)
{
    const std::string& path = sampleFile().path();
    std::array<std::uint8_t, kLoadedByteCount> bytes{};
    for (auto _ : state) {
        const int fd = openOrThrow(path, O_RDONLY);
        if (::pread(fd, bytes.data(), bytes.size(), kCharacterBase - 1) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("short read");
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
    }
}

void coreSave(benchmark::State& state)
{
    const std::string& path = sampleFile().path();
    const SaveRequest request = fullRequest(state.range(0) != 0);
    for (auto _ : state) {
        SaveResult result = saveState(path, request);
        if (!result.ok())
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(result);
    }
}

// One pwrite per write the core makes, with the same bytes at the same
// offsets, already converted.
void floorSave(benchmark::State& state)
{
    const std::string& path = sampleFile().path();
    const SavePlan plan = planSave(fullRequest(state.range(0) != 0));
    for (auto _ : state) {
        const int fd = openOrThrow(path, O_RDWR);
        for (const ByteWrite& write : plan.writes) {
            if (::pwrite(fd, write.bytes.data(), write.bytes.size(), write.offset) !=
                static_cast<ssize_t>(write.bytes.size()))
                state.SkipWithError("short write");
        }
        ::close(fd);
    }
    state.SetLabel(std::to_string(plan.writes.size()) + " pwrite calls");
}

// The parts of a save that touch no file, to tell conversion from system time.
void corePlanSave(benchmark::State& state)
{
    const SaveRequest request = fullRequest(state.range(0) != 0);
    for (auto _ : state) {
        SavePlan plan = planSave(request);
        benchmark::DoNotOptimize(plan);
    }
}

} // namespace

// bench/core.sh runs these with random interleaving and prints the ratios.
BENCHMARK(floorLoad);
BENCHMARK(coreLoad);
BENCHMARK(floorSave)->ArgName("every_option")->Arg(0)->Arg(1);
BENCHMARK(coreSave)->ArgName("every_option")->Arg(0)->Arg(1);
BENCHMARK(corePlanSave)->ArgName("every_option")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
