// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsnes115_blob.h"

#include "bsnes_serializer.h"
#include "byte_order.h"
#include "cartridge_ram.h"

#include <string>

namespace quelmar::formats {

namespace {

constexpr std::size_t kSizeAt = 4;
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kSynchronizedAt = 0x218;
constexpr std::size_t kFastPpuAt = 0x219;
constexpr std::size_t kHeaderLength = 0x21A;
constexpr std::int64_t kGameMemoryAt = 0x284; // plus the cartridge RAM

// The length of a blob of a cartridge without RAM or coprocessor, measured
// from the libretro core (bsnes 115) with each PPU setting; cartridge RAM
// adds its own size, nothing else.
constexpr std::int64_t kLengthWithFastPpu = 282231;
constexpr std::int64_t kLengthWithAccuratePpu = 287612;

constexpr std::string_view kWhat = "a bsnes 115 state";

} // namespace

Located locateInBsnes115Blob(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    const std::string what(kWhat);
    if (bytes.size() < kHeaderLength)
        return refused(what + " cut short inside its header");
    const auto version = serializerVersionAt(bytes, kVersionAt);
    if (!version)
        return refused("a bsnes state whose version field this editor cannot read");
    if (*version != kBsnes115Version) {
        return refused("a bsnes state of serializer version " + printable(*version) + "; this editor knows " +
                       std::string(kBsnes115Version) + " (bsnes 115)");
    }
    const std::uint32_t size = readLe32(bytes, kSizeAt);
    if (size != bytes.size()) {
        return refused(what + " whose header gives its length as " + std::to_string(size) + " bytes, but it holds " +
                       std::to_string(bytes.size()));
    }
    const std::uint8_t synchronized = bytes[kSynchronizedAt];
    const std::uint8_t fastPpu = bytes[kFastPpuAt];
    if (synchronized > 1 || fastPpu > 1)
        return refused(what + " whose header flags are damaged (each must be 0 or 1)");
    // An unsynchronized blob (run-ahead, rewind) also carries each processor's
    // stack, whose length this editor does not know; nothing saves one to a file.
    if (synchronized == 0)
        return refused(what + " saved unsynchronized, as for run-ahead, which this editor does not edit");
    const std::int64_t fixedLength = fastPpu ? kLengthWithFastPpu : kLengthWithAccuratePpu;
    const std::int64_t cartridgeRam = static_cast<std::int64_t>(bytes.size()) - fixedLength;
    if (!isCartridgeRamSize(cartridgeRam)) {
        return refused(what + " of " + std::to_string(bytes.size()) + " bytes, a length that fits no cartridge's RAM" +
                       (fastPpu ? " (saved with the fast PPU)" : " (saved with the accurate PPU)") +
                       "; a cartridge with a coprocessor is not supported");
    }
    return foundAt(std::string(prefix) + "bsnes", kGameMemoryAt + cartridgeRam);
}

} // namespace quelmar::formats
