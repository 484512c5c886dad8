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

// The hash is defined on little-endian words, whatever the machine's order;
// a plain load on the machines this runs on, a byte swap elsewhere.
std::uint64_t read64(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

std::uint32_t read32(const std::uint8_t* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap32(word);
    return word;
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

// Every whole stripe of `bytes`, the four lanes kept in registers; what is
// left over (under a stripe) is answered.
std::span<const std::uint8_t> consumeStripes(std::array<std::uint64_t, 4>& lanes, std::span<const std::uint8_t> bytes)
{
    std::uint64_t v1 = lanes[0], v2 = lanes[1], v3 = lanes[2], v4 = lanes[3];
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size() / kStripe * kStripe;
    for (; at < end; at += kStripe) {
        v1 = round(v1, read64(at));
        v2 = round(v2, read64(at + 8));
        v3 = round(v3, read64(at + 16));
        v4 = round(v4, read64(at + 24));
    }
    lanes = {v1, v2, v3, v4};
    return bytes.subspan(static_cast<std::size_t>(end - bytes.data()));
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
        consumeStripes(m_lanes, m_pending);
        m_pendingSize = 0;
    }
    bytes = consumeStripes(m_lanes, bytes);
    // An empty span may carry a null pointer, which memcpy must never see.
    if (!bytes.empty())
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
