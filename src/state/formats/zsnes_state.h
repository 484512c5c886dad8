// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ZSNES save states: a 28-byte header ("ZSNES Save State File V143" and the
// bytes 0x1A 0x8F, or the older "V0.6" and 0x1A 0x3C), processor, timer and
// video registers, then the game memory at kZsnesWramOffset (field_map.h).
// Nothing in the file depends on the game memory's bytes.
//
// Files without the header have always been opened as ZSNES states too, so
// any file that carries no other known signature still is.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

inline constexpr std::string_view kZsnesFormat = "zsnes";

/// Whether the bytes begin with either version of the ZSNES header.
[[nodiscard]] bool hasZsnesHeader(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
