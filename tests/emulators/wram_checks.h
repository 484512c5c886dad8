// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the tests ask of a work-RAM image read out of an emulator: does it
// hold the test ROM's pattern, and where does it differ from another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmar::emu {

/// Empty when `wram` is 128 KiB and holds the whole pattern; otherwise says
/// what is wrong, naming the first few bytes that differ.
[[nodiscard]] std::string patternProblems(std::span<const std::uint8_t> wram);

/// The offsets at which two images of the same size differ.
[[nodiscard]] std::vector<std::uint32_t> differingOffsets(std::span<const std::uint8_t> a,
                                                          std::span<const std::uint8_t> b);

/// "$1DC2: 5A -> 63, ..." for the first few offsets, to put in a failure message.
[[nodiscard]] std::string describeDifferences(std::span<const std::uint8_t> before,
                                              std::span<const std::uint8_t> after,
                                              const std::vector<std::uint32_t>& offsets);

} // namespace quelmar::emu
