// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen-S's save states (file format 9), as its libretro core hands them to
// RetroArch: "MSS", the emulator's version, the format version, 40 bytes
// where a ROM hash once was, a Game Boy flag, the ROM's file name with its
// length ahead, then one block per part of the console, each a 32-bit
// length and its data. The core's buffer has a fixed size, so zero bytes
// follow the last block. The ROM's name moves everything after it, so the
// game memory is found by walking the blocks: it is the second (the memory
// manager's), after a few registers and the array's own length.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// Whether the bytes begin with "MSS" and Mesen-S's format version 9. Mesen 2
/// writes "MSS" too, with other versions.
[[nodiscard]] bool isMesenSState(std::span<const std::uint8_t> bytes);

/// Reads the header and walks every block to the end of the bytes; the game
/// memory's place, or why the bytes cannot be edited. `prefix` goes before
/// "mesen-s" in the format's name ("retroarch+" inside RetroArch's container).
[[nodiscard]] Located locateInMesenSState(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
