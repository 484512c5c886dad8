// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gzip_member.h"

#include "byte_order.h"
#include "deflate_codec.h"

#include <memory>

namespace quelmar::formats {

namespace {

constexpr std::uint8_t kId1 = 0x1F;
constexpr std::uint8_t kId2 = 0x8B;
constexpr std::uint8_t kDeflate = 8;
constexpr std::size_t kFixedHeaderLength = 10;
constexpr std::size_t kTrailerLength = 8; // CRC-32 and length

// Header flags.
constexpr std::uint8_t kHeaderCrc = 0x02;
constexpr std::uint8_t kExtra = 0x04;
constexpr std::uint8_t kName = 0x08;
constexpr std::uint8_t kComment = 0x10;
constexpr std::uint8_t kReserved = 0xE0;

const std::string kWhat = "a gzip-compressed file";

GzipDecoded failed(std::string why)
{
    return {std::nullopt, kWhat + " " + why};
}

// The length of the header with its optional fields, or nothing when the
// file ends inside it.
std::optional<std::size_t> headerLength(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t flags = bytes[3];
    std::size_t at = kFixedHeaderLength;
    if (flags & kExtra) {
        if (bytes.size() - at < 2)
            return std::nullopt;
        at += 2 + (bytes[at] | static_cast<std::size_t>(bytes[at + 1]) << 8);
    }
    for (const std::uint8_t text : {kName, kComment}) {
        if (!(flags & text))
            continue;
        while (at < bytes.size() && bytes[at] != 0)
            ++at;
        ++at; // the terminating zero
    }
    if (flags & kHeaderCrc)
        at += 2;
    if (at > bytes.size())
        return std::nullopt;
    return at;
}

} // namespace

bool isGzip(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == kId1 && bytes[1] == kId2;
}

GzipDecoded decodeGzip(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    if (bytes.size() < kFixedHeaderLength + kTrailerLength)
        return failed("cut short inside its header");
    if (bytes[2] != kDeflate)
        return failed("compressed by a method other than deflate");
    if (bytes[3] & kReserved)
        return failed("whose header sets flags gzip does not define");
    const std::optional<std::size_t> header = headerLength(bytes);
    if (!header)
        return failed("cut short inside its header");

    const auto rest = bytes.subspan(*header);
    Inflated inflated = inflateRaw(rest, limit);
    if (inflated.outcome == Inflated::Outcome::TooLarge) {
        return failed("whose data would inflate to more than the " + std::to_string(limit / (1024 * 1024)) +
                      " MiB any save state needs");
    }
    if (inflated.outcome != Inflated::Outcome::Done || rest.size() - inflated.consumed < kTrailerLength)
        return failed("whose compressed data is damaged or cut short");
    const std::size_t trailer = *header + inflated.consumed;
    if (bytes.size() - trailer > kTrailerLength)
        return failed("with more after its compressed data (a second member or stray bytes)");
    // The trailer holds the data's CRC-32 and its length modulo 2^32.
    if (crc32Of(inflated.bytes) != readLe32(bytes, trailer) ||
        static_cast<std::uint32_t>(inflated.bytes.size()) != readLe32(bytes, trailer + 4))
        return failed("whose data does not match its checksum or length");
    return {GzipMember{{bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*header)},
                       std::move(inflated.bytes)},
            {}};
}

std::vector<std::uint8_t> encodeGzip(std::span<const std::uint8_t> header, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out(header.begin(), header.end());
    const std::vector<std::uint8_t> deflated = deflateRaw(data);
    out.insert(out.end(), deflated.begin(), deflated.end());
    appendLe32(out, crc32Of(data));
    appendLe32(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

} // namespace quelmar::formats
