// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench_files.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace bench {

std::vector<std::uint8_t> readFile(const std::string& path)
{
    // One fstat gives the size and one pread must return exactly that many bytes; a shorter read,
    // as when the file shrinks between the two calls, throws.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // Only a descriptor that opened needs closing before the throw.
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    const bool ok = ::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

bool replaceFile(const std::string& folder, const std::string& temporary, const std::string& path,
                 const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Each step runs only while every earlier one succeeded, so the rename never puts unsynced
    // data under `path`.
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && ::fsync(fd) == 0;
    // The close comes before `&& ok` so the descriptor is closed even after a failed write or
    // fsync.
    ok = fd >= 0 && ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder makes the rename itself durable.
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return ok;
}

void awaitNextFileTime(benchmark::State& state)
{
    state.PauseTiming();
    // The fine clock stands for the last save's time; the loop then polls the coarse clock until
    // it passes it. Example: fine 10.0034 s, coarse ticks at 10.000 and 10.004, so the loop ends
    // once the coarse clock reads 10.004.
    timespec lastSave{};
    ::clock_gettime(CLOCK_REALTIME, &lastSave);
    const auto after = [&](const timespec& t) {
        return t.tv_sec > lastSave.tv_sec || (t.tv_sec == lastSave.tv_sec && t.tv_nsec > lastSave.tv_nsec);
    };
    timespec stamp{};
    do {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        ::clock_gettime(CLOCK_REALTIME_COARSE, &stamp);
    } while (!after(stamp));
    state.ResumeTiming();
}

void onWallClock(benchmark::internal::Benchmark* bench)
{
    bench->UseRealTime();
    // Each lambda gets one value per repetition and reports its least or greatest.
    bench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
    bench->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::ranges::max_element(v); });
}

} // namespace bench
