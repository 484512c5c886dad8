// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading and writing the fixed-width numbers of the emulators' containers.
// Every caller checks the span is long enough first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::formats {

[[nodiscard]] inline std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

[[nodiscard]] inline std::uint64_t readLe64(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(readLe32(bytes, at)) | static_cast<std::uint64_t>(readLe32(bytes, at + 4)) << 32;
}

[[nodiscard]] inline std::uint32_t readBe32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

inline void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendLe64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    appendLe32(out, static_cast<std::uint32_t>(value));
    appendLe32(out, static_cast<std::uint32_t>(value >> 32));
}

/// Whether the bytes begin with the text (a signature, a block name).
[[nodiscard]] inline bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text)
{
    if (bytes.size() < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(text[i]))
            return false;
    }
    return true;
}

/// The text of some bytes, as far as they are printable: block and section
/// names in messages never carry control characters to a terminal.
[[nodiscard]] inline std::string printable(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    return text;
}

[[nodiscard]] inline std::string printable(std::string_view text)
{
    return printable(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace quelmar::formats
