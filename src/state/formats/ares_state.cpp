// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ares_state.h"

#include "bsnes_serializer.h"
#include "byte_order.h"
#include "cartridge_ram.h"

#include <string>

namespace quelmar::formats {

namespace {

constexpr std::size_t kSynchronizedAt = 4;
constexpr std::size_t kVersionAt = 5;
constexpr std::size_t kPpuFlagAt = 0x215;
constexpr std::size_t kHeaderLength = 0x216;
constexpr std::int64_t kGameMemoryAt = 0x28B; // plus the cartridge RAM

// The length of a state of a cartridge without RAM or coprocessor, measured
// on one that ares 126 (Debian 12) wrote; cartridge RAM adds its own size.
// The other PPU setting keeps another amount of state after the game
// memory, and its length was not measured, so only this flag is known.
constexpr std::uint8_t kKnownPpuFlag = 1;
constexpr std::int64_t kFixedLength = 265948;

constexpr std::string_view kWhat = "an ares state";

} // namespace

Located locateInAresState(std::span<const std::uint8_t> bytes)
{
    const std::string what(kWhat);
    if (bytes.size() < kHeaderLength)
        return refused(what + " cut short inside its header");
    const auto version = serializerVersionAt(bytes, kVersionAt);
    if (!version)
        return refused(what + " whose version field this editor cannot read");
    if (*version != kAresSerializerVersion) {
        return refused(what + " of serializer version " + printable(*version) + "; this editor knows " +
                       std::string(kAresSerializerVersion) + " (ares 126)");
    }
    const std::uint8_t synchronized = bytes[kSynchronizedAt];
    const std::uint8_t ppuFlag = bytes[kPpuFlagAt];
    if (synchronized > 1 || ppuFlag > 1)
        return refused(what + " whose header flags are damaged (each must be 0 or 1)");
    if (synchronized == 0)
        return refused(what + " saved unsynchronized, as for run-ahead, which this editor does not edit");
    if (ppuFlag != kKnownPpuFlag)
        return refused(what + " saved with the other PPU setting, whose layout this editor does not know");
    const std::int64_t cartridgeRam = static_cast<std::int64_t>(bytes.size()) - kFixedLength;
    if (!isCartridgeRamSize(cartridgeRam)) {
        return refused(what + " of " + std::to_string(bytes.size()) +
                       " bytes, a length that fits no cartridge's RAM; a cartridge with a coprocessor is not supported");
    }
    return foundAt("ares", kGameMemoryAt + cartridgeRam);
}

} // namespace quelmar::formats
