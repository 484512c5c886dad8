// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "retroarch_state.h"

#include "bsnes_mercury_blob.h"
#include "bsnes_serializer.h"
#include "mesen_s_state.h"
#include "byte_order.h"
#include "snes9x_freeze.h"
#include "supafaust_state.h"
#include "unrecognised_file.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "RASTATE";
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderLength = 8;
constexpr std::size_t kBlockHeaderLength = 8;
constexpr std::string_view kWhat = "a RetroArch state";

struct Block {
    std::size_t offset = 0; ///< of the data
    std::size_t length = 0;
};

} // namespace

bool isRetroArchState(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature);
}

Located locateInRetroArchState(std::span<const std::uint8_t> bytes)
{
    const std::string what(kWhat);
    if (bytes.size() < kHeaderLength)
        return refused(what + " cut short inside its header");
    if (bytes[kSignature.size()] != kVersion) {
        return refused(what + " of container version " + std::to_string(bytes[kSignature.size()]) +
                       ", which this editor does not know (it knows version 1)");
    }
    std::optional<Block> memory;
    std::size_t at = kHeaderLength;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        if (left < kBlockHeaderLength)
            return refused(what + " that ends inside a block header (at byte " + std::to_string(at) + ")");
        const auto id = bytes.subspan(at, 4);
        const std::uint32_t length = readLe32(bytes, at + 4);
        if (length > left - kBlockHeaderLength)
            return refused(what + " whose block \"" + printable(id) + "\" runs past the end of the file");
        if (startsWith(id, "END ")) {
            // RetroArch writes nothing after it; more means the file is
            // not what it seems.
            const std::size_t rest = left - kBlockHeaderLength;
            if (rest != length && rest != paddedToEight(length))
                return refused(what + " with more after its END block");
            break;
        }
        if (startsWith(id, "MEM ") && !memory)
            memory = Block{at + kBlockHeaderLength, length};
        // The last block's padding may be missing: RetroArch stops at the end.
        at += kBlockHeaderLength + static_cast<std::size_t>(std::min<std::uint64_t>(paddedToEight(length), left - kBlockHeaderLength));
    }
    if (!memory)
        return refused(what + " without its MEM block, which holds the core's data");
    return locateInCoreData(bytes.subspan(memory->offset, memory->length), "retroarch+")
        .movedBy(static_cast<std::int64_t>(memory->offset));
}

Located locateInCoreData(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    if (isSnes9xFreeze(bytes))
        return locateInSnes9xFreeze(bytes, std::string(prefix) + "snes9x");
    if (isBsnesSerializerData(bytes))
        return locateInBsnesSerializerData(bytes, prefix);
    if (isSupafaustState(bytes))
        return locateInSupafaustState(bytes, prefix);
    if (isMesenSState(bytes))
        return locateInMesenSState(bytes, prefix);
    if (std::optional<std::string> refusal = snes9x2005Refusal(bytes))
        return refused(std::move(*refusal));
    return refused("a RetroArch state from a core this editor does not know; supported: snes9x, bsnes, "
                   "bsnes-mercury-accuracy, bsnes-mercury-balanced, bsnes-mercury-performance, supafaust and mesen-s");
}

} // namespace quelmar::formats
