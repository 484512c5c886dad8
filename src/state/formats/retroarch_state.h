// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RetroArch's save states: "RASTATE", a version byte (1), then blocks of a
// four-character id, a little-endian 32-bit length and the data padded to a
// multiple of eight bytes: "MEM " holds the core's own data, and "ACHV",
// "RPLY" and "END " may follow. Older versions wrote the core's data bare,
// with no container. RetroArch checks no length or checksum; the core gets
// the MEM data and checks what it checks.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// Whether the bytes begin with "RASTATE".
[[nodiscard]] bool isRetroArchState(std::span<const std::uint8_t> bytes);

/// Walks the blocks to MEM and finds the game memory in the core's data.
[[nodiscard]] Located locateInRetroArchState(std::span<const std::uint8_t> bytes);

/// Finds the game memory in a libretro core's data: a Snes9x freeze, a
/// bsnes-mercury blob or a bsnes 115 blob. `prefix` goes before the core's name ("retroarch+").
[[nodiscard]] Located locateInCoreData(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
