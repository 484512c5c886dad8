// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "checksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quelmar {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;
constexpr std::size_t kStripe = 32;

// The hash is defined on little-endian words, whatever the machine's order.
std::uint64_t read64(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | bytes[i];
    return word;
}

std::uint32_t read32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t input)
{
    lane += input * kPrime2;
    return std::rotl(lane, 31) * kPrime1;
}

std::uint64_t merge(std::uint64_t hash, std::uint64_t lane)
{
    hash ^= round(0, lane);
    return hash * kPrime1 + kPrime4;
}

void consumeStripe(std::array<std::uint64_t, 4>& lanes, const std::uint8_t* stripe)
{
    for (std::size_t lane = 0; lane < lanes.size(); ++lane)
        lanes[lane] = round(lanes[lane], read64(stripe + 8 * lane));
}

} // namespace

void Checksum::add(std::span<const std::uint8_t> bytes)
{
    m_total += bytes.size();
    if (m_pendingSize > 0) {
        const std::size_t taken = std::min(bytes.size(), kStripe - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, bytes.data(), taken);
        m_pendingSize += taken;
        bytes = bytes.subspan(taken);
        if (m_pendingSize < kStripe)
            return;
        consumeStripe(m_lanes, m_pending.data());
        m_pendingSize = 0;
    }
    while (bytes.size() >= kStripe) {
        consumeStripe(m_lanes, bytes.data());
        bytes = bytes.subspan(kStripe);
    }
    std::memcpy(m_pending.data(), bytes.data(), bytes.size());
    m_pendingSize = bytes.size();
}

std::uint64_t Checksum::value() const
{
    std::uint64_t hash = 0;
    if (m_total >= kStripe) {
        hash = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12) +
               std::rotl(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            hash = merge(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += m_total;

    const std::uint8_t* rest = m_pending.data();
    std::size_t left = m_pendingSize;
    for (; left >= 8; rest += 8, left -= 8) {
        hash ^= round(0, read64(rest));
        hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= static_cast<std::uint64_t>(read32(rest)) * kPrime1;
        hash = std::rotl(hash, 23) * kPrime2 + kPrime3;
        rest += 4;
        left -= 4;
    }
    for (; left > 0; ++rest, --left) {
        hash ^= *rest * kPrime5;
        hash = std::rotl(hash, 11) * kPrime1;
    }
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::uint64_t checksumOf(std::span<const std::uint8_t> bytes)
{
    Checksum checksum;
    checksum.add(bytes);
    return checksum.value();
}

} // namespace quelmar
