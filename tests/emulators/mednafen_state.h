// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Just enough of mednafen's state files for the tests to see the work RAM
// mednafen saved: the tests' own reading, kept apart from the product's so
// that the two cannot share a mistake.
//
// A state is gzip-compressed or plain: "MDFNSVST", a 32-byte header whose
// last two words are the preview's width and height, the preview (3 bytes a
// pixel), then sections: a 32-byte name, a 4-byte size, and entries, each a
// 1-byte name length, the name, a 4-byte size and the data. The snes_faust
// module keeps work RAM in section SNES, entry WRAM; the snes module keeps
// a bsnes state in section DATA, entry OmniCat, with work RAM 524 bytes in.
#pragma once

#include "test_files.h"

#include <cstdint>
#include <span>

namespace quelmar::emu {

/// The file's data, decompressed when it is gzip-compressed.
[[nodiscard]] Bytes mednafenStateData(std::span<const std::uint8_t> file);

/// Where work RAM begins in mednafenStateData(); throws std::runtime_error
/// when the state holds none that the tests know.
[[nodiscard]] std::size_t mednafenWramOffset(std::span<const std::uint8_t> data);

/// The 128 KiB of work RAM the state holds.
[[nodiscard]] Bytes mednafenWram(std::span<const std::uint8_t> file);

} // namespace quelmar::emu
