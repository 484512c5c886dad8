// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The checksum kept with each backup, so that a backup damaged on the disk
// since it was kept is noticed before it is listed as sound or written back.
//
// It is XXH64 with seed 0: a published 64-bit hash, stable across machines
// and versions, that reads memory about as fast as memory can be read, so a
// save pays next to nothing for it. It guards against damage, not against a
// person: the folders it lives in are checked to be the user's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelmar {

/// Adds bytes in pieces of any size; the value is that of all of them at once.
class Checksum {
public:
    void add(std::span<const std::uint8_t> bytes);
    /// The checksum of everything added so far.
    [[nodiscard]] std::uint64_t value() const;

private:
    std::array<std::uint64_t, 4> m_lanes{0x9E3779B185EBCA87ULL + 0xC2B2AE3D27D4EB4FULL, 0xC2B2AE3D27D4EB4FULL, 0,
                                         0ULL - 0x9E3779B185EBCA87ULL};
    std::array<std::uint8_t, 32> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_total = 0;
};

/// The checksum of one piece of memory.
[[nodiscard]] std::uint64_t checksumOf(std::span<const std::uint8_t> bytes);

} // namespace quelmar
