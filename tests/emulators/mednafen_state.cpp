// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mednafen_state.h"

#include "test_rom.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace quelmar::emu {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kSectionNameSize = 32;
constexpr std::size_t kOmniCatWram = 524;

std::uint32_t word(std::span<const std::uint8_t> data, std::size_t at)
{
    if (at + 4 > data.size())
        throw std::runtime_error("the mednafen state ends early");
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (std::uint32_t(data[at + 3]) << 24);
}

std::string_view text(std::span<const std::uint8_t> data, std::size_t at, std::size_t length)
{
    if (at > data.size())
        return {};
    length = std::min(length, data.size() - at);
    const auto* begin = reinterpret_cast<const char*>(data.data()) + at;
    return std::string_view(begin, std::find(begin, begin + length, '\0'));
}

Bytes gunzip(std::span<const std::uint8_t> file)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw std::runtime_error("zlib cannot start");
    stream.next_in = const_cast<Bytef*>(file.data());
    stream.avail_in = static_cast<uInt>(file.size());
    Bytes data;
    int result = Z_OK;
    while (result == Z_OK) {
        std::uint8_t piece[64 * 1024];
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
        result = inflate(&stream, Z_NO_FLUSH);
        data.insert(data.end(), piece, piece + (sizeof piece - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("the mednafen state's gzip data is damaged");
    return data;
}

} // namespace

Bytes mednafenStateData(std::span<const std::uint8_t> file)
{
    if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B)
        return gunzip(file);
    return Bytes(file.begin(), file.end());
}

std::size_t mednafenWramOffset(std::span<const std::uint8_t> data)
{
    if (data.size() < kHeaderSize || text(data, 0, 8) != "MDFNSVST")
        throw std::runtime_error("not a mednafen state");
    std::size_t section = kHeaderSize + std::size_t(word(data, 24)) * word(data, 28) * 3;
    while (section + kSectionNameSize + 4 <= data.size()) {
        const std::string_view name = text(data, section, kSectionNameSize);
        const std::size_t end = section + kSectionNameSize + 4 + word(data, section + kSectionNameSize);
        for (std::size_t entry = section + kSectionNameSize + 4; entry < end && entry < data.size();) {
            const std::size_t nameLength = data[entry];
            const std::string_view entryName = text(data, entry + 1, nameLength);
            const std::size_t at = entry + 1 + nameLength + 4;
            const std::size_t size = word(data, entry + 1 + nameLength);
            if (name == "SNES" && entryName == "WRAM" && size == kWramSize)
                return at;
            if (name == "DATA" && entryName == "OmniCat" && size >= kOmniCatWram + kWramSize &&
                text(data, at, 4) == "BST1")
                return at + kOmniCatWram;
            entry = at + size;
        }
        section = end;
    }
    throw std::runtime_error("the mednafen state holds no work RAM the tests know");
}

Bytes mednafenWram(std::span<const std::uint8_t> file)
{
    const Bytes data = mednafenStateData(file);
    const std::size_t at = mednafenWramOffset(data);
    if (at + kWramSize > data.size())
        throw std::runtime_error("the mednafen state ends inside work RAM");
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + kWramSize));
}

} // namespace quelmar::emu
