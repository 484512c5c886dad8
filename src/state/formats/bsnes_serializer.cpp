// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsnes_serializer.h"

#include "ares_state.h"
#include "bsnes115_blob.h"
#include "bsnes_mercury_blob.h"
#include "byte_order.h"

#include <string>

namespace quelmar::formats {

namespace {

constexpr std::size_t kNumberVersionAt = 4;   // bsnes-mercury and older: a 32-bit number
constexpr std::size_t kSizedVersionAt = 8;    // bsnes 107 on: after the blob size
constexpr std::size_t kFlaggedVersionAt = 5;  // ares: after the synchronize flag
// bsnes-mercury's version number is 27; a text or a blob size at byte 4
// reads as far more.
constexpr std::uint32_t kLargestVersionNumber = 0xFFFF;

} // namespace

std::optional<std::string_view> serializerVersionAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (bytes.size() < at + kSerializerVersionLength)
        return std::nullopt;
    const auto field = bytes.subspan(at, kSerializerVersionLength);
    std::size_t length = 0;
    while (length < field.size() && field[length] >= 0x20 && field[length] < 0x7F)
        ++length;
    if (length == 0 || length == field.size() || field[length] != 0)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(field.data()), length);
}

Located locateInBsnesSerializerData(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    if (bytes.size() < kSizedVersionAt + kSerializerVersionLength)
        return refused("a bsnes state too short for its header");
    // ares first: a longer ares version text runs on past byte 8, while a
    // bsnes blob's size has an unprintable byte before its version text.
    if (bytes[kNumberVersionAt] <= 1 && serializerVersionAt(bytes, kFlaggedVersionAt))
        return locateInAresState(bytes);
    // bsnes-mercury's SHA-256 text at byte 8 has no end within 16 bytes.
    if (serializerVersionAt(bytes, kSizedVersionAt))
        return locateInBsnes115Blob(bytes, prefix);
    if (readLe32(bytes, kNumberVersionAt) <= kLargestVersionNumber)
        return locateInBsnesMercuryBlob(bytes, prefix);
    // higan and bsnes 098 to 106 put the version text right after the signature.
    if (const auto version = serializerVersionAt(bytes, kNumberVersionAt)) {
        return refused("a bsnes or higan state of serializer version " + printable(*version) +
                       ", an older layout this editor cannot edit");
    }
    return refused("a state of the bsnes family (it begins with \"BST1\") whose version field this editor cannot read");
}

} // namespace quelmar::formats
