// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Just enough of Snes9x's states for the tests to see the work RAM Snes9x
// saved, kept apart from the product's reading so that the two cannot share
// a mistake.
//
// RetroArch wraps the core's data in a RASTATE container: "RASTATE", a
// version byte, then blocks of a 4-character name, a 4-byte size and the
// data padded to 8 bytes; the core's data is block "MEM ". Snes9x's data, a
// freeze, begins "#!s9xsnp:" and a version line, then blocks of a
// 3-character name, ':', the length in six digits, ':' and the data; work
// RAM is block RAM.
#pragma once

#include "test_files.h"

#include <cstdint>
#include <span>

namespace quelmar::emu {

/// The Snes9x freeze in a RetroArch state, or the file itself when it is a
/// bare freeze; throws std::runtime_error when it is neither.
[[nodiscard]] Bytes snes9xFreeze(std::span<const std::uint8_t> file);

/// Where work RAM begins in the file (a RetroArch state or a bare freeze).
[[nodiscard]] std::size_t snes9xWramOffset(std::span<const std::uint8_t> file);

/// The 128 KiB of work RAM the file holds.
[[nodiscard]] Bytes snes9xWram(std::span<const std::uint8_t> file);

} // namespace quelmar::emu
