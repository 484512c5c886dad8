// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The run-length coding standalone bsnes puts its serializer blob under in a
// .bst state, one byte at a time: a little-endian 64-bit length of the data,
// then runs. A control byte below 128 is followed by that many plus one
// bytes as they are; one of 128 or more by one byte that repeats (the byte
// minus 128) plus four times. bsnes's own decoder stops once it has the
// length, so the coded run must not reach beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmar::formats {

struct RleDecoded {
    std::vector<std::uint8_t> data;
    std::string refusal; ///< why the bytes are no coding bsnes wrote; data is empty then

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Undoes the coding of exactly `coded`: refuses a length above `limit`, a
/// run that reaches past the length, coded bytes that end before the data
/// does, and coded bytes left over once it is complete.
[[nodiscard]] RleDecoded decodeBsnesRle(std::span<const std::uint8_t> coded, std::size_t limit);

/// Codes the data exactly as bsnes does, so that bsnes reads it and a state
/// that bsnes wrote comes out byte for byte as it was.
[[nodiscard]] std::vector<std::uint8_t> encodeBsnesRle(std::span<const std::uint8_t> data);

} // namespace quelmar::formats
