// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen 2's save states (.mss, file format 4): "MSS", the emulator's
// version, the format version, the console type, a preview of the screen
// (its buffer size, width, height and scale, then a zlib stream of the
// buffer with its length ahead), the ROM's file name with its length ahead,
// a flag that says the body is compressed, the body's inflated and
// compressed sizes, and the body: one zlib stream of keyed entries, each a
// name ending in a zero byte, a 32-bit length and the value. The work RAM
// is the value named "memoryManager.workRam". Every number is little-endian.
//
// The body is compressed as a whole, so a save inflates it, changes the
// work RAM and writes the file anew: the bytes ahead of the body's sizes as
// they were, then the sizes and stream of the new body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmar::formats {

/// Whether the bytes begin with "MSS" and Mesen 2's file format version 4.
/// Mesen-S writes "MSS" too, with version 9.
[[nodiscard]] bool isMesen2State(std::span<const std::uint8_t> bytes);

struct Mesen2Decoded {
    std::vector<std::uint8_t> head; ///< the file before the body's sizes, kept as it is for a save
    std::vector<std::uint8_t> body; ///< the body inflated
    std::int64_t memoryOffset = 0;  ///< where the work RAM's value begins in `body`
    std::string refusal;            ///< what the bytes are and why they cannot be edited

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Reads the header, inflates the preview and the body (each to at most
/// `limit` bytes, and to exactly the size the file states), walks every
/// entry of the body to its end and finds the work RAM. Anything that does
/// not hold together is refused, saying what it is.
[[nodiscard]] Mesen2Decoded decodeMesen2State(std::span<const std::uint8_t> file, std::size_t limit);

/// The file again: `head`, then the body's sizes and the body deflated.
[[nodiscard]] std::vector<std::uint8_t> encodeMesen2State(std::span<const std::uint8_t> head,
                                                          std::span<const std::uint8_t> body);

} // namespace quelmar::formats
