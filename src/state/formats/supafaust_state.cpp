// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "supafaust_state.h"

#include "byte_order.h"
#include "mednafen_section.h"
#include "state/game/field_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace quelmar::formats {

namespace {

// What mednafen writes after each section's name in its lean layout, the
// same for every section.
constexpr std::array<std::uint8_t, 8> kMarker = {0x42, 0xA3, 0x10, 0x87, 0xBC, 0x6D, 0xF2, 0x79};
constexpr std::size_t kSectionHeaderLength = kMednafenSectionNameLength + kMarker.size();
constexpr std::size_t kArrayAlignment = 16;
constexpr std::string_view kMemorySection = "SNES";
// Multiplicand, product, dividend, quotient and the WRAM port's address.
constexpr std::size_t kAfterMemory = 11;
constexpr std::string_view kWhat = "a Beetle Supafaust state";

bool isSectionHeaderAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (bytes.size() < kSectionHeaderLength || at > bytes.size() - kSectionHeaderLength)
        return false;
    return isMednafenSectionName(bytes.subspan(at, kMednafenSectionNameLength)) &&
           std::equal(kMarker.begin(), kMarker.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + kMednafenSectionNameLength));
}

// Where the section after the one whose data begins at `data` starts: the
// next name and marker, or the end of the bytes when there is none.
std::size_t nextSectionAfter(std::span<const std::uint8_t> bytes, std::size_t data)
{
    // The sections between carry no length, so the marker is searched for
    // through the whole state: by its first byte with the C library's
    // vectorised memchr, which is rare in a state's mostly zero memory, and
    // only there whole (several times faster than a general search).
    std::size_t from = data;
    while (from < bytes.size()) {
        const void* first = std::memchr(bytes.data() + from, kMarker[0], bytes.size() - from);
        if (!first)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - bytes.data());
        if (at >= data + kMednafenSectionNameLength && isSectionHeaderAt(bytes, at - kMednafenSectionNameLength))
            return at - kMednafenSectionNameLength;
        from = at + 1;
    }
    return bytes.size();
}

} // namespace

bool isSupafaustState(std::span<const std::uint8_t> bytes)
{
    return isSectionHeaderAt(bytes, 0);
}

Located locateInSupafaustState(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    const std::string what(kWhat);
    if (!isSupafaustState(bytes))
        return refused(what + " without its first section header");
    std::optional<std::size_t> memory;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (!isSectionHeaderAt(bytes, at))
            return refused(what + " whose section structure breaks off at byte " + std::to_string(at));
        const std::string_view section = mednafenName(bytes.subspan(at, kMednafenSectionNameLength));
        const std::size_t data = at + kSectionHeaderLength;
        if (section != kMemorySection || memory) {
            at = nextSectionAfter(bytes, data);
            continue;
        }
        const std::size_t memoryAt = (data + kArrayAlignment - 1) / kArrayAlignment * kArrayAlignment;
        const std::size_t end = memoryAt + static_cast<std::size_t>(kGameMemorySize) + kAfterMemory;
        if (end > bytes.size())
            return refused(what + " whose section SNES runs past the end of the data");
        // The section's length is fixed, so the next header must follow it
        // exactly; anything else means the game memory is not where the
        // core keeps it.
        if (end != bytes.size() && !isSectionHeaderAt(bytes, end))
            return refused(what + " whose section SNES does not hold the game memory where the core keeps it");
        memory = memoryAt;
        at = end;
    }
    if (!memory)
        return refused(what + " without section SNES, which holds the game memory");
    return foundAt(std::string(prefix) + "supafaust", static_cast<std::int64_t>(*memory));
}

} // namespace quelmar::formats
