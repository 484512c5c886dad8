// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rzip_stream.h"

#include "byte_order.h"
#include "deflate_codec.h"

#include <algorithm>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "#RZIPv";
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderLength = 20;

const std::string kWhat = "a compressed RetroArch state";

RzipDecoded failed(std::string why)
{
    return {{}, 0, kWhat + " " + why};
}

std::string mebibytes(std::size_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

} // namespace

bool isRzip(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature);
}

RzipDecoded decodeRzip(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    if (bytes.size() < kHeaderLength)
        return failed("cut short inside its header");
    if (bytes[6] != kVersion || bytes[7] != '#')
        return failed("of version " + std::to_string(bytes[6]) + ", which this editor does not know (it knows version 1)");
    const std::uint32_t chunkSize = readLe32(bytes, 8);
    const std::uint64_t total = readLe64(bytes, 12);
    if (chunkSize == 0 || chunkSize > limit)
        return failed("with chunks of " + std::to_string(chunkSize) + " bytes");
    if (total > limit)
        return failed("whose data would inflate to " + std::to_string(total) + " bytes, more than the " +
                      mebibytes(limit) + " any save state needs");

    RzipDecoded decoded{{}, chunkSize, {}};
    decoded.data.reserve(static_cast<std::size_t>(total));
    std::size_t at = kHeaderLength;
    while (decoded.data.size() < total) {
        if (bytes.size() - at < 4)
            return failed("cut short after " + std::to_string(decoded.data.size()) + " of its " +
                          std::to_string(total) + " bytes");
        const std::uint32_t length = readLe32(bytes, at);
        at += 4;
        if (length > bytes.size() - at)
            return failed("whose chunk at byte " + std::to_string(at - 4) + " runs past the end of the file");
        const std::size_t expected = std::min<std::uint64_t>(chunkSize, total - decoded.data.size());
        const std::optional<std::vector<std::uint8_t>> chunk = inflateZlib(bytes.subspan(at, length), expected);
        if (!chunk)
            return failed("whose chunk at byte " + std::to_string(at - 4) + " is damaged");
        decoded.data.insert(decoded.data.end(), chunk->begin(), chunk->end());
        at += length;
    }
    if (at != bytes.size())
        return failed("with more after its last chunk");
    return decoded;
}

std::vector<std::uint8_t> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize)
{
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    out.push_back(kVersion);
    out.push_back('#');
    appendLe32(out, chunkSize);
    appendLe64(out, data.size());
    for (std::size_t at = 0; at < data.size(); at += chunkSize) {
        const std::vector<std::uint8_t> chunk = deflateZlib(data.subspan(at, std::min<std::size_t>(chunkSize, data.size() - at)));
        appendLe32(out, static_cast<std::uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace quelmar::formats
