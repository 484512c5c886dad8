// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data bsnes-mercury's libretro cores (accuracy, balanced, performance)
// give RetroArch: a 600-byte header ("BST1", the serializer version, a
// 64-character SHA-256, a 512-byte description and the 16-byte profile
// name), the cartridge's RAM, 10,315 bytes of processor and timing state,
// then the game memory, then the rest of the machine.
//
// The core refuses data of another signature, version or profile, checks no
// checksum (the SHA-256 is not compared), and crashes on data whose
// cartridge RAM has another size than the cartridge's. So the game memory
// lies at 600 + RAM + 10,315, where RAM is whatever the blob's length holds
// beyond the fixed length of its profile, and must be a size a cartridge has.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// Whether the bytes begin with the bsnes serializer's signature "BST1";
/// later bsnes versions use it too, with another layout.
[[nodiscard]] bool isBsnesSerializerData(std::span<const std::uint8_t> bytes);

/// Finds the game memory in a bsnes-mercury blob; `prefix` goes before the
/// core's name ("retroarch+" gives "retroarch+bsnes-mercury-balanced").
[[nodiscard]] Located locateInBsnesMercuryBlob(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
