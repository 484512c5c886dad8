// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bsnes 115's serialized state: what its libretro core gives RetroArch, and
// what a standalone bsnes .bst file holds once its run-length coding is
// undone. A 538-byte header ("BST1", the blob's size, the version text
// "115.1" in 16 bytes, a 512-byte description, then two flags: synchronized,
// and the fast PPU), then the machine: the random generator's state, the
// cartridge's RAM, the processor, the game memory, and the rest.
//
// The core refuses a blob whose size field is not the size it computed for
// the loaded cartridge, whose version differs, or whose fast-PPU flag is not
// its own setting; it checks nothing else. The cartridge RAM has no size
// field, so the game memory lies at 0x284 + whatever the blob's length
// holds beyond the fixed length of a cartridge without RAM, which depends
// on the PPU the state was saved with.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// The version text bsnes 115 writes.
inline constexpr std::string_view kBsnes115Version = "115.1";

/// Finds the game memory in a bsnes 115 blob; `prefix` goes before the
/// emulator's name ("retroarch+" gives "retroarch+bsnes").
[[nodiscard]] Located locateInBsnes115Blob(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
