// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every emulator of the bsnes family (bsnes-mercury, bsnes 115, ares) begins
// its state with "BST1", and each generation put its version somewhere else:
// bsnes-mercury a 32-bit number at byte 4, bsnes 107 and later its blob size
// there and a version text at byte 8, ares a flag byte there and a version
// text at byte 5. This unit reads which layout a blob has from where its
// version field makes sense, never from the blob's length, and hands it to
// that emulator's unit, or says which version it found.
#pragma once

#include "located_memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// The serializer's version text field: 16 bytes, the text ended by a zero.
inline constexpr std::size_t kSerializerVersionLength = 16;

/// The version text at `at` when the 16 bytes there hold one (1 to 15
/// printable characters, then a zero); nothing when they do not.
[[nodiscard]] std::optional<std::string_view> serializerVersionAt(std::span<const std::uint8_t> bytes, std::size_t at);

/// Finds the game memory in data that begins with "BST1": a bsnes-mercury,
/// bsnes 115 or ares blob. `prefix` goes before a libretro core's name
/// ("retroarch+" gives "retroarch+bsnes"); ares has no libretro core.
[[nodiscard]] Located locateInBsnesSerializerData(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
