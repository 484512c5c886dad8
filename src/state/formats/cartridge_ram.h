// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sizes a cartridge's battery-backed RAM can have. The bsnes family keeps
// that RAM ahead of the game memory and writes no size for it, so a state's
// length is the only clue to where the game memory begins; a length that
// leaves any other size is a state of another cartridge or a damaged one.
#pragma once

#include <bit>
#include <cstdint>

namespace quelmar::formats {

/// The largest cartridge RAM: 1 KiB shifted left by a header's largest value, 7.
inline constexpr std::int64_t kLargestCartridgeRam = std::int64_t{1024} << 7;

/// Whether a cartridge can have `size` bytes of RAM: none, or 1 KiB shifted
/// left by its header's 0..7.
[[nodiscard]] constexpr bool isCartridgeRamSize(std::int64_t size)
{
    return size == 0 ||
           (size >= 1024 && size <= kLargestCartridgeRam && std::has_single_bit(static_cast<std::uint64_t>(size)));
}

} // namespace quelmar::formats
