// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the benchmarks' floors do with files, the least a load or save of a
// state needs, and the pause that gives each save a new file time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// Reads a whole file with one pread; throws when it cannot.
[[nodiscard]] std::vector<std::uint8_t> readFile(const std::string& path);

/// Writes `bytes` as `temporary` in `folder`, syncs it, renames it over
/// `path` and syncs the folder: how a compressed state is replaced safely.
/// False when any step fails.
[[nodiscard]] bool replaceFile(const std::string& folder, const std::string& temporary, const std::string& path,
                               const std::vector<std::uint8_t>& bytes);

/// Waits, outside the timing, for the file clock's next tick, so that each
/// save lands in a new one: a save within the same tick as the last would
/// leave the file's time as it was, which no real save does.
void awaitNextFileTime(benchmark::State& state);

/// Times a case on the wall clock, which is what a user waits for (a save's
/// CPU time is a small part of it), and reports its fastest and slowest
/// repetition beside the median.
void onWallClock(benchmark::internal::Benchmark* bench);

} // namespace bench
