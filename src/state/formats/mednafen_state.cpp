// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mednafen_state.h"

#include "byte_order.h"
#include "mednafen_section.h"
#include "state/game/field_map.h"

#include <string>
#include <string_view>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "MDFNSVST";
constexpr std::size_t kHeaderLength = 32;
constexpr std::size_t kSectionHeaderLength = 36; // name and length
constexpr std::size_t kSectionNameLength = kMednafenSectionNameLength;
// The high bit of the length marks a state written on a big-endian machine;
// it says nothing about the length, and byte arrays such as WRAM are stored
// the same either way.
constexpr std::uint32_t kBigEndianFlag = 0x80000000U;
constexpr std::int64_t kOmniCatHeaderLength = 524;
constexpr std::string_view kWhat = "a mednafen state";

// Where an entry that holds the game memory may be.
struct MemoryEntry {
    std::string_view section;
    std::string_view entry;
    std::int64_t memoryAt = 0; ///< in the entry's data
    std::string_view format;
};

constexpr MemoryEntry kMemoryEntries[] = {
    {"SNES", "WRAM", 0, "mednafen+snes_faust"},
    {"DATA", "OmniCat", kOmniCatHeaderLength, "mednafen+snes"},
};

// Walks one section's entries to its end; the memory found in it (its
// offset in `bytes`, with an empty format when the section holds none), or
// a refusal. Every entry is checked, those after the memory too: damage
// anywhere means the file cannot be trusted.
Located searchSection(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end,
                      std::string_view section)
{
    const std::string what(kWhat);
    Located found = foundAt({}, 0);
    std::size_t at = begin;
    while (at < end) {
        const std::size_t nameLength = bytes[at];
        if (end - at < 1 + nameLength + 4)
            return refused(what + " whose section " + printable(section) + " ends inside an entry's header");
        const std::string_view entry = mednafenName(bytes.subspan(at + 1, nameLength));
        const std::uint32_t length = readLe32(bytes, at + 1 + nameLength);
        const std::size_t data = at + 1 + nameLength + 4;
        if (length > end - data)
            return refused(what + " whose entry " + printable(section) + "/" + printable(entry) +
                           " runs past the end of its section");
        for (const MemoryEntry& known : kMemoryEntries) {
            if (known.section != section || known.entry != entry || !found.format.empty())
                continue;
            if (length < known.memoryAt + kGameMemorySize) {
                return refused(what + " whose entry " + printable(section) + "/" + printable(entry) + " holds " +
                               std::to_string(length) + " bytes, too few for the game memory");
            }
            found = foundAt(std::string(known.format), static_cast<std::int64_t>(data) + known.memoryAt);
        }
        at = data + length;
    }
    return found;
}

} // namespace

bool isMednafenState(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature);
}

Located locateInMednafenState(std::span<const std::uint8_t> bytes)
{
    const std::string what(kWhat);
    if (bytes.size() < kHeaderLength)
        return refused(what + " cut short inside its header");
    const std::uint32_t total = readLe32(bytes, 20) & ~kBigEndianFlag;
    if (total != bytes.size()) {
        return refused(what + " whose header gives a length of " + std::to_string(total) + " bytes, but it holds " +
                       std::to_string(bytes.size()));
    }
    const std::uint64_t preview = std::uint64_t{readLe32(bytes, 24)} * readLe32(bytes, 28) * 3;
    if (preview > bytes.size() - kHeaderLength)
        return refused(what + " whose preview picture runs past the end of the file");

    Located found = foundAt({}, 0);
    std::size_t at = kHeaderLength + static_cast<std::size_t>(preview);
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < kSectionHeaderLength)
            return refused(what + " that ends inside a section header (at byte " + std::to_string(at) + ")");
        const std::string_view section = mednafenName(bytes.subspan(at, kSectionNameLength));
        const std::uint32_t length = readLe32(bytes, at + kSectionNameLength);
        const std::size_t data = at + kSectionHeaderLength;
        if (length > left - kSectionHeaderLength)
            return refused(what + " whose section " + printable(section) +
                           " runs past the end of the file");
        Located inSection = searchSection(bytes, data, data + length, section);
        if (!inSection.ok())
            return inSection;
        // mednafen loads the first; the walk goes on to check the rest.
        if (found.format.empty())
            found = std::move(inSection);
        at = data + length;
    }
    if (!found.format.empty())
        return found;
    return refused(what + " without the game memory where the snes_faust and snes modules keep it "
                          "(a state of another system?)");
}

} // namespace quelmar::formats
