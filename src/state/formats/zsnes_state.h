// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ZSNES save states: a 28-byte header ("ZSNES Save State File V143" and the
// bytes 0x1A 0x8F, or the older "V0.6" and 0x1A 0x3C), processor, timer and
// video registers, then the game memory at kZsnesWramOffset (field_map.h).
// Nothing in the file depends on the game memory's bytes, so the header and
// the length are all there is to check.
//
// ZSNES always writes the header. A file without it is never taken for a
// ZSNES state: with no structure to check, anything long enough would pass,
// and a save would write the game's values into someone else's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

inline constexpr std::string_view kZsnesFormat = "zsnes";

/// The length of either version of the header.
inline constexpr std::size_t kZsnesHeaderLength = 28;

/// Whether the bytes begin with either version of the ZSNES header.
[[nodiscard]] bool hasZsnesHeader(std::span<const std::uint8_t> bytes);

/// Whether a ZSNES file of `size` bytes reaches the last byte a load reads
/// (kLastLoadedPosition): the one length check every reader of ZSNES files
/// shares, so that they cannot disagree about a file at the limit.
[[nodiscard]] bool isLongEnoughForZsnes(std::int64_t size);

} // namespace quelmar::formats
