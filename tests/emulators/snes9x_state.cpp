// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "snes9x_state.h"

#include "test_rom.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelmar::emu {

namespace {

// The first bytes of a bare freeze; checking for them also tells a bare freeze apart from one
// wrapped in a RASTATE container.
constexpr std::string_view kFreezeMagic = "#!s9xsnp:";

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text)
{
    // The bounds test comes first, so text that would run past the end gives false instead of
    // reading beyond the span.
    return at + text.size() <= bytes.size() && std::equal(text.begin(), text.end(), bytes.begin() + at);
}

// Where the freeze begins in the file, and how long it is.
std::pair<std::size_t, std::size_t> freezeIn(std::span<const std::uint8_t> file)
{
    if (startsWith(file, 0, kFreezeMagic))
        return {0, file.size()};
    if (!startsWith(file, 0, "RASTATE"))
        throw std::runtime_error("neither a RetroArch state nor a Snes9x freeze");
    // Blocks start at 8, after the seven letters of RASTATE and its version byte, and each needs
    // its whole 8-byte header inside the file.
    for (std::size_t at = 8; at + 8 <= file.size();) {
        // The size is little-endian; the top byte is widened before its shift so that a large size
        // cannot overflow int.
        const std::size_t size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                                 (std::size_t(file[at + 7]) << 24);
        if (startsWith(file, at, "MEM ") && at + 8 + size <= file.size())
            return {at + 8, size};
        // Block data is padded to 8 bytes: a 13-byte block moves on by 8 + 16 = 24.
        at += 8 + ((size + 7) & ~std::size_t(7));
    }
    throw std::runtime_error("the RetroArch state has no MEM block");
}

} // namespace

Bytes snes9xFreeze(std::span<const std::uint8_t> file)
{
    const auto [at, size] = freezeIn(file);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
}

std::size_t snes9xWramOffset(std::span<const std::uint8_t> file)
{
    const auto [start, size] = freezeIn(file);
    const std::span<const std::uint8_t> freeze = file.subspan(start, size);
    if (!startsWith(freeze, 0, kFreezeMagic))
        throw std::runtime_error("the core's data is not a Snes9x freeze");
    // The version line, then the blocks.
    std::size_t at = std::find(freeze.begin(), freeze.end(), '\n') - freeze.begin() + 1;
    // Each block header is 11 bytes, for example RAM:131072: before 131072 bytes of data; unlike
    // RASTATE blocks, these have no padding.
    while (at + 11 <= freeze.size() && freeze[at + 3] == ':' && freeze[at + 10] == ':') {
        const std::string digits(freeze.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                 freeze.begin() + static_cast<std::ptrdiff_t>(at + 10));
        const std::size_t length = std::stoul(digits);
        if (startsWith(freeze, at, "RAM:") && length == kWramSize && at + 11 + length <= freeze.size())
            return start + at + 11;
        at += 11 + length;
    }
    throw std::runtime_error("the Snes9x freeze has no RAM block");
}

Bytes snes9xWram(std::span<const std::uint8_t> file)
{
    // snes9xWramOffset has already checked that the whole of work RAM lies after this offset.
    const std::size_t at = snes9xWramOffset(file);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(at + kWramSize));
}

} // namespace quelmar::emu
