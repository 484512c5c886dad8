// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mesen_s_state.h"

#include "byte_order.h"
#include "state/game/field_map.h"

#include <cstring>
#include <optional>
#include <string>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "MSS";
constexpr std::uint32_t kFormatVersion = 9;
constexpr std::size_t kFormatAt = 7;
constexpr std::size_t kGameBoyFlagAt = 51; // after the 40-byte hash field
constexpr std::size_t kNameLengthAt = 52;
constexpr std::size_t kNameAt = 56;
// No file system gives a file a longer name.
constexpr std::uint32_t kLongestName = 4096;
constexpr std::size_t kBlockHeaderLength = 4;
// The memory manager's block: the master clock, open bus, CPU speed and
// other registers (18 bytes), the work RAM's length, the work RAM, then 12
// bytes more. Its length is fixed, which confirms the place.
constexpr std::size_t kMemoryBlock = 1;
constexpr std::size_t kMemoryLengthAt = 18;
constexpr std::size_t kMemoryAt = kMemoryLengthAt + 4;
constexpr std::uint32_t kMemoryBlockLength = 0x20022;
constexpr std::string_view kWhat = "a Mesen-S state";

// Whether every byte is zero. The padding is half the file, so the bytes are
// compared with themselves one place on (a vectorised memcmp) rather than
// looked at one by one.
bool allZero(std::span<const std::uint8_t> bytes)
{
    return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

} // namespace

bool isMesenSState(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature) && bytes.size() >= kFormatAt + 4 && readLe32(bytes, kFormatAt) == kFormatVersion;
}

Located locateInMesenSState(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    const std::string what(kWhat);
    if (!isMesenSState(bytes))
        return refused(what + " without its signature and format version 9");
    if (bytes.size() < kNameAt)
        return refused(what + " cut short inside its header");
    if (bytes[kGameBoyFlagAt] > 1)
        return refused(what + " whose Game Boy flag is damaged");
    if (bytes[kGameBoyFlagAt] == 1)
        return refused(what + " of a Game Boy game, which keeps no console work RAM");
    const std::uint32_t nameLength = readLe32(bytes, kNameLengthAt);
    if (nameLength > kLongestName || nameLength > bytes.size() - kNameAt)
        return refused(what + " whose ROM name's length (" + std::to_string(nameLength) + ") is damaged");

    std::optional<std::size_t> memory;
    std::size_t block = 0;
    std::size_t at = kNameAt + nameLength;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < kBlockHeaderLength)
            return refused(what + " that ends inside a block's length (at byte " + std::to_string(at) + ")");
        const std::uint32_t length = readLe32(bytes, at);
        const std::size_t data = at + kBlockHeaderLength;
        if (length == 0) {
            // The libretro core's buffer is larger than its state: zero bytes
            // up to its size, and nothing else.
            if (!allZero(bytes.subspan(at)))
                return refused(what + " with more after its last block (at byte " + std::to_string(at) + ")");
            break;
        }
        if (length > left - kBlockHeaderLength)
            return refused(what + " whose block " + std::to_string(block + 1) + " runs past the end of the data");
        if (block == kMemoryBlock) {
            if (length != kMemoryBlockLength || readLe32(bytes, data + kMemoryLengthAt) != kGameMemorySize)
                return refused(what + " whose memory block does not hold the work RAM where Mesen-S 0.4.0 keeps it");
            memory = data + kMemoryAt;
        }
        at = data + length;
        ++block;
    }
    if (!memory)
        return refused(what + " without its memory block");
    return foundAt(std::string(prefix) + "mesen-s", static_cast<std::int64_t>(*memory));
}

} // namespace quelmar::formats
