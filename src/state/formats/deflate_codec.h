// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Deflate compression for the containers that use it: gzip members hold raw
// deflate data, RetroArch's chunks zlib streams. Any valid stream is read
// back alike by the emulators, which all read through zlib; these use
// libdeflate, which does the same work in a fraction of the time on whole
// buffers (docs/performance.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quelmar::formats {

/// The compression level written: zlib's default, the one the emulators use,
/// so a saved file is about as long as the emulator's own.
inline constexpr int kCompressionLevel = 6;

/// What inflating raw deflate data gave.
struct Inflated {
    enum class Outcome : std::uint8_t { Done, Damaged, TooLarge };
    Outcome outcome = Outcome::Damaged;
    std::vector<std::uint8_t> bytes;
    std::size_t consumed = 0; ///< how much of the input the deflate data took
};

/// Inflates raw deflate data into at most `limit` bytes. Input after the end
/// of the deflate data is left unread (see Inflated::consumed).
[[nodiscard]] Inflated inflateRaw(std::span<const std::uint8_t> data, std::size_t limit);

/// Inflates one zlib stream that must give exactly `size` bytes and fill the
/// whole input; nothing when it does not.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> stream,
                                                                   std::size_t size);

/// Raw deflate data of the bytes.
[[nodiscard]] std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> bytes);

/// A zlib stream of the bytes.
[[nodiscard]] std::vector<std::uint8_t> deflateZlib(std::span<const std::uint8_t> bytes);

/// The CRC-32 a gzip member carries of its data.
[[nodiscard]] std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
