// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsnes_mercury_blob.h"

#include "byte_order.h"
#include "cartridge_ram.h"
#include "state/game/field_map.h"

#include <array>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "BST1";
constexpr std::uint32_t kSerializerVersion = 27;
constexpr std::size_t kHeaderLength = 600;
constexpr std::size_t kProfileAt = 584;
constexpr std::size_t kProfileLength = 16;
constexpr std::int64_t kProcessorStateLength = 10315;

struct Profile {
    std::string_view name;   ///< as the header spells it
    std::string_view core;   ///< as the format name spells it
    std::int64_t length = 0; ///< of a blob without cartridge RAM
};

// Measured from each Debian 12 core (094+git20220807) with a cartridge
// without RAM and one with 8 KiB: the same length plus the RAM's.
constexpr std::array kProfiles = {
    Profile{"Accuracy", "bsnes-mercury-accuracy", 289684},
    Profile{"Balanced", "bsnes-mercury-balanced", 375848},
    Profile{"Performance", "bsnes-mercury-performance", 320941},
};

std::string_view profileName(std::span<const std::uint8_t> header)
{
    const auto field = header.subspan(kProfileAt, kProfileLength);
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0)
        ++length;
    return {reinterpret_cast<const char*>(field.data()), length};
}

} // namespace

bool isBsnesSerializerData(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature);
}

Located locateInBsnesMercuryBlob(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    if (bytes.size() < kHeaderLength)
        return refused("a bsnes state too short for its header");
    const std::uint32_t version = readLe32(bytes, 4);
    if (version != kSerializerVersion) {
        return refused("a bsnes state of serializer version " + std::to_string(version) +
                       "; this editor knows bsnes-mercury's version " + std::to_string(kSerializerVersion));
    }
    const std::string_view name = profileName(bytes);
    const Profile* profile = nullptr;
    for (const Profile& each : kProfiles) {
        if (each.name == name)
            profile = &each;
    }
    if (!profile) {
        return refused("a bsnes-mercury state of the profile \"" +
                       printable(name) +
                       "\", which this editor does not know (it knows Accuracy, Balanced and Performance)");
    }
    const std::int64_t cartridgeRam = static_cast<std::int64_t>(bytes.size()) - profile->length;
    if (!isCartridgeRamSize(cartridgeRam)) {
        return refused("a " + std::string(profile->core) + " state of " + std::to_string(bytes.size()) +
                       " bytes, a length that fits no cartridge's RAM");
    }
    const std::int64_t memory = static_cast<std::int64_t>(kHeaderLength) + cartridgeRam + kProcessorStateLength;
    return foundAt(std::string(prefix) + std::string(profile->core), memory);
}

} // namespace quelmar::formats
