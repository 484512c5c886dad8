// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// gzip-compressed save states (standalone Snes9x, mednafen): one gzip
// member, its header, raw deflate data, then the CRC-32 and the length of
// the data. A save keeps the header as it was, name and time included, and
// writes new deflate data, checksum and length after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar::formats {

/// One gzip member taken apart.
struct GzipMember {
    std::vector<std::uint8_t> header; ///< everything before the deflate data
    std::vector<std::uint8_t> data;   ///< the data, inflated
};

struct GzipDecoded {
    std::optional<GzipMember> member;
    std::string refusal; ///< why the bytes cannot be inflated
};

/// Whether the bytes begin with gzip's signature.
[[nodiscard]] bool isGzip(std::span<const std::uint8_t> bytes);

/// Inflates a file that holds exactly one gzip member whose data is at most
/// `limit` bytes long, and checks its length and checksum.
[[nodiscard]] GzipDecoded decodeGzip(std::span<const std::uint8_t> bytes, std::size_t limit);

/// The member again, with the data compressed anew behind the same header.
[[nodiscard]] std::vector<std::uint8_t> encodeGzip(std::span<const std::uint8_t> header,
                                                   std::span<const std::uint8_t> data);

} // namespace quelmar::formats
