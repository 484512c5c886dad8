// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RetroArch's compressed save states: "#RZIPv", a version byte (1) and "#",
// a little-endian 32-bit chunk size and 64-bit total size, then chunks, each
// a 32-bit compressed length and a zlib stream of one chunk of the data (the
// last one shorter). A save writes chunks of the same size again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar::formats {

struct RzipDecoded {
    std::vector<std::uint8_t> data;
    std::uint32_t chunkSize = 0;
    std::string refusal; ///< why the bytes cannot be inflated; data is empty then

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Whether the bytes begin with "#RZIPv".
[[nodiscard]] bool isRzip(std::span<const std::uint8_t> bytes);

/// Inflates every chunk; the total may be at most `limit` bytes.
[[nodiscard]] RzipDecoded decodeRzip(std::span<const std::uint8_t> bytes, std::size_t limit);

/// The data compressed again in chunks of `chunkSize`.
[[nodiscard]] std::vector<std::uint8_t> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize);

} // namespace quelmar::formats
