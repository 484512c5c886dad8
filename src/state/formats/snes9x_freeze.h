// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snes9x freeze files: "#!s9xsnp:NNNN" and a line end, then named blocks,
// each "NAM:LLLLLL:" and its data. A length over 999,999 is written as
// "NAM:--" followed by four big-endian bytes and ":". The game memory is the
// data of block RAM. Snes9x checks every block's name and length in order,
// and no checksum, so an edited RAM block is written over the old one.
//
// RetroArch's Snes9x cores keep exactly this inside their MEM block.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string>

namespace quelmar::formats {

/// Whether the bytes begin with a freeze file's signature.
[[nodiscard]] bool isSnes9xFreeze(std::span<const std::uint8_t> bytes);

/// Walks the blocks from the first to the last and finds RAM; `format` names
/// what is found ("snes9x", "retroarch+snes9x").
[[nodiscard]] Located locateInSnes9xFreeze(std::span<const std::uint8_t> bytes, const std::string& format);

} // namespace quelmar::formats
