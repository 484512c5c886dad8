// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "foreign_signatures.h"

#include "byte_order.h"

#include <string_view>

namespace quelmar::formats {

namespace {

struct Signature {
    std::string_view bytes;
    std::string_view what;
};

// Zstandard shares ZSNES's first slot name, .zst, and a zip archive is where
// some emulators keep several states at once.
constexpr Signature kSignatures[] = {
    {std::string_view("PK\x03\x04", 4), "a zip archive"},
    {std::string_view("PK\x05\x06", 4), "a zip archive"},
    {std::string_view("\x28\xB5\x2F\xFD", 4), "a Zstandard-compressed file"},
    // bsnes's own front end writes its state files behind this word.
    {std::string_view("\x00\x00\x22\x5A", 4), "a save state of the bsnes emulator's own front end"},
};

// Mesen-S (format 9) and Mesen 2 (format 4) are read; the other Mesen
// versions write "MSS" too, with other layouts behind it.
std::string mesenRefusal(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kFormatAt = 7;
    const std::string version =
        bytes.size() >= kFormatAt + 4 ? " of file format " + std::to_string(readLe32(bytes, kFormatAt)) : "";
    return "a Mesen save state" + version +
           ", which this editor cannot edit (it reads Mesen-S's format 9 and Mesen 2's format 4)";
}

} // namespace

std::optional<std::string> foreignFormat(std::span<const std::uint8_t> bytes)
{
    if (startsWith(bytes, "MSS"))
        return mesenRefusal(bytes);
    for (const Signature& signature : kSignatures) {
        if (startsWith(bytes, signature.bytes))
            return std::string(signature.what) + ", which this editor cannot edit";
    }
    return std::nullopt;
}

} // namespace quelmar::formats
