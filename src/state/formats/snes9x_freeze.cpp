// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "snes9x_freeze.h"

#include "byte_order.h"
#include "state/game/field_map.h"

#include <algorithm>
#include <optional>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "#!s9xsnp:";
constexpr std::size_t kHeaderLength = kSignature.size() + 4 + 1; // four version digits and a line end
constexpr std::size_t kBlockHeaderLength = 11;                    // "NAM:LLLLLL:"
constexpr std::string_view kWhat = "a Snes9x state";

bool isDigit(std::uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// The data length a block header gives, or nothing when it is not a header.
std::optional<std::uint64_t> blockLength(std::span<const std::uint8_t> header)
{
    if (header[3] != ':' || header[10] != ':')
        return std::nullopt;
    if (header[4] == '-' && header[5] == '-')
        return readBe32(header, 6);
    const auto digits = header.subspan(4, 6);
    if (!std::ranges::all_of(digits, isDigit))
        return std::nullopt;
    std::uint64_t length = 0;
    for (const std::uint8_t digit : digits)
        length = length * 10 + (digit - '0');
    return length;
}

} // namespace

bool isSnes9xFreeze(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature);
}

Located locateInSnes9xFreeze(std::span<const std::uint8_t> bytes, const std::string& format)
{
    const std::string what(kWhat);
    if (bytes.size() < kHeaderLength || !std::ranges::all_of(bytes.subspan(kSignature.size(), 4), isDigit) ||
        bytes[kHeaderLength - 1] != '\n')
        return refused(what + " whose first line is damaged");

    std::optional<std::int64_t> ram;
    std::size_t at = kHeaderLength;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < kBlockHeaderLength)
            return refused(what + " that ends inside a block header (at byte " + std::to_string(at) + ")");
        const auto header = bytes.subspan(at, kBlockHeaderLength);
        const std::string name = printable(header.first(3));
        const std::optional<std::uint64_t> length = blockLength(header);
        if (!length)
            return refused(what + " with a damaged block header at byte " + std::to_string(at));
        if (*length > left - kBlockHeaderLength)
            return refused(what + " whose block " + name + " runs past the end of the data");
        // Snes9x reads the blocks in order, so the first RAM is the one it loads.
        if (name == "RAM" && !ram) {
            if (*length != static_cast<std::uint64_t>(kGameMemorySize))
                return refused(what + " whose RAM block holds " + std::to_string(*length) + " bytes, not " +
                               std::to_string(kGameMemorySize));
            ram = static_cast<std::int64_t>(at + kBlockHeaderLength);
        }
        at += kBlockHeaderLength + static_cast<std::size_t>(*length);
    }
    if (!ram)
        return refused(what + " without its RAM block");
    return foundAt(format, *ram);
}

} // namespace quelmar::formats
