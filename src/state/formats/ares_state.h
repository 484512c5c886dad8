// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ares's SNES states (.bs1 to .bs9, beside the ROM), as ares 126 writes them:
// the serializer's data as it is, with no container. A 534-byte header
// ("BST1", a synchronized flag, the version text "125" in 16 bytes, a
// 512-byte description, the PPU flag), then the machine in bsnes's order:
// the random generator, the cartridge's RAM, the processor, the game memory.
//
// ares checks the signature, the version and that the PPU flag matches its
// own setting, not the length. There is no size field, so the game memory
// lies at 0x28B + whatever the file's length holds beyond the fixed length
// of a cartridge without RAM; a length that leaves no cartridge RAM size is
// refused rather than read at a guessed place.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// The serializer version text ares 126 writes.
inline constexpr std::string_view kAresSerializerVersion = "125";

/// Finds the game memory in an ares state.
[[nodiscard]] Located locateInAresState(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
