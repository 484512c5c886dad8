// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What each container's unit answers: where it keeps the game memory, or
// what the bytes are and why the editor cannot edit them.
#pragma once

#include <cstdint>
#include <string>

namespace quelmar::formats {

struct Located {
    std::string format;      ///< "retroarch+snes9x"; empty when refused
    std::int64_t offset = 0; ///< where the game memory begins, in the bytes searched
    std::string refusal;     ///< what the bytes are and why they cannot be edited

    [[nodiscard]] bool ok() const { return refusal.empty(); }
    /// The same place, seen from bytes that hold the searched ones at `base`.
    [[nodiscard]] Located movedBy(std::int64_t base) const { return {format, offset + base, refusal}; }
};

[[nodiscard]] inline Located foundAt(std::string format, std::int64_t offset)
{
    return {std::move(format), offset, {}};
}

[[nodiscard]] inline Located refused(std::string why)
{
    return {{}, 0, std::move(why)};
}

/// Rounds a block length up to the next multiple of eight.
[[nodiscard]] constexpr std::uint64_t paddedToEight(std::uint64_t length)
{
    return (length + 7) / 8 * 8;
}

} // namespace quelmar::formats
