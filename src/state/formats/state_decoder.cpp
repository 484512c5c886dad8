// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_decoder.h"

#include "bsnes_bst.h"
#include "bsnes_mercury_blob.h"
#include "bsnes_serializer.h"
#include "bsz_archive.h"
#include "byte_order.h"
#include "foreign_signatures.h"
#include "gzip_member.h"
#include "load_state.h"
#include "mednafen_state.h"
#include "mesen2_state.h"
#include "mesen_s_state.h"
#include "retroarch_state.h"
#include "rzip_stream.h"
#include "snes9x_freeze.h"
#include "supafaust_state.h"
#include "unrecognised_file.h"
#include "zsnes_state.h"
#include "state/game/field_map.h"

#include <algorithm>

namespace quelmar {

namespace {

using namespace formats;

DecodeResult refusedWith(std::string why)
{
    return {std::nullopt, std::move(why)};
}

std::string printableSlot(std::string_view slot)
{
    return "\"" + printable(slot) + "\"";
}

DecodeResult decoded(Located located, std::vector<std::uint8_t> bytes, Compression compression)
{
    if (!located.ok())
        return refusedWith(std::move(located.refusal));
    DecodedState state;
    state.format = {std::move(located.format), compression};
    state.bytes = std::move(bytes);
    state.memoryOffset = located.offset;
    state.memorySize = kGameMemorySize;
    return {std::move(state), {}};
}

// Finds the game memory in bytes without compression.
Located locateUncompressed(std::span<const std::uint8_t> bytes)
{
    if (isRetroArchState(bytes))
        return locateInRetroArchState(bytes);
    if (isSnes9xFreeze(bytes))
        return locateInSnes9xFreeze(bytes, "snes9x");
    if (isMednafenState(bytes))
        return locateInMednafenState(bytes);
    // Bare core data (what RetroArch wrote before its container), or ares's
    // state, which is its serializer's data as it is.
    if (isBsnesSerializerData(bytes))
        return locateInBsnesSerializerData(bytes, "retroarch+");
    if (isSupafaustState(bytes))
        return locateInSupafaustState(bytes, "");
    if (isMesenSState(bytes))
        return locateInMesenSState(bytes, "");
    if (std::optional<std::string> foreign = foreignFormat(bytes))
        return refused(std::move(*foreign));
    return refused(unrecognisedRefusal(bytes));
}

DecodeResult decodeGzipped(std::span<const std::uint8_t> file)
{
    GzipDecoded inflated = decodeGzip(file, kMaxDecodedSize);
    if (!inflated.member)
        return refusedWith(std::move(inflated.refusal));
    const std::span<const std::uint8_t> data = inflated.member->data;
    // Standalone Snes9x and mednafen compress their states this way.
    Located located = isSnes9xFreeze(data)     ? locateInSnes9xFreeze(data, "snes9x")
                      : isMednafenState(data) ? locateInMednafenState(data)
                                              : refused("a gzip-compressed file that holds no save state this editor knows");
    DecodeResult result = decoded(std::move(located), std::move(inflated.member->data), Compression::Gzip);
    if (result.state)
        result.state->gzipHeader = std::move(inflated.member->header);
    return result;
}

DecodeResult decodeRzipped(std::span<const std::uint8_t> file)
{
    RzipDecoded inflated = decodeRzip(file, kMaxDecodedSize);
    if (!inflated.ok())
        return refusedWith(std::move(inflated.refusal));
    const std::span<const std::uint8_t> data = inflated.data;
    Located located = isRetroArchState(data) ? locateInRetroArchState(data) : locateInCoreData(data, "retroarch+");
    DecodeResult result = decoded(std::move(located), std::move(inflated.data), Compression::Rzip);
    if (result.state)
        result.state->rzipChunkSize = inflated.chunkSize;
    return result;
}

DecodeResult decodeMesen2(std::span<const std::uint8_t> file)
{
    Mesen2Decoded inflated = decodeMesen2State(file, kMaxDecodedSize);
    if (!inflated.ok())
        return refusedWith(std::move(inflated.refusal));
    DecodeResult result =
        decoded(foundAt("mesen2", inflated.memoryOffset), std::move(inflated.body), Compression::Mesen2);
    result.state->mesen2Head = std::move(inflated.head);
    return result;
}

std::string slotList(const std::vector<BszEntry>& entries)
{
    std::string list;
    for (const BszEntry& entry : entries)
        list += (list.empty() ? "" : ", ") + printableSlot(entry.slot);
    return list;
}

DecodeResult decodeBsz(std::span<const std::uint8_t> file, std::string_view slot)
{
    BszListing listing = listBszArchive(file, kMaxDecodedSize);
    if (!listing.ok())
        return refusedWith(std::move(listing.refusal));
    const std::vector<BszEntry>& entries = listing.entries;
    if (entries.empty())
        return refusedWith("a bsnes state archive (.bsz) that holds no state");
    const BszEntry* chosen = nullptr;
    if (slot.empty()) {
        if (entries.size() > 1) {
            return refusedWith("a bsnes state archive (.bsz) of " + std::to_string(entries.size()) + " states (" +
                               slotList(entries) + "); name one after the file name and a colon, as in FILE.bsz:" +
                               bszSlotArgument(entries.front().slot) + " or FILE.bsz:Quick/Undo");
        }
        chosen = &entries.front();
    } else {
        const std::string name = bszSlotName(slot);
        const auto found = std::ranges::find(entries, name, &BszEntry::slot);
        if (found == entries.end()) {
            return refusedWith("a bsnes state archive (.bsz) without a state " + printableSlot(name) +
                               "; it holds " + slotList(entries));
        }
        chosen = &*found;
    }
    BszMember member = readBszMember(file, *chosen);
    if (!member.ok())
        return refusedWith(std::move(member.refusal));
    BstDecoded bst = decodeBst(member.bytes, kMaxDecodedSize);
    if (!bst.ok())
        return refusedWith("a bsnes state archive (.bsz) whose " + printableSlot(chosen->slot) + " is " + bst.refusal);
    DecodedState state;
    state.format = {bst.state->located.format, Compression::Bsz};
    state.memoryOffset = bst.state->located.offset;
    state.memorySize = kGameMemorySize;
    state.bytes = std::move(bst.state->blob);
    state.slot = chosen->slot;
    state.archive.assign(file.begin(), file.end());
    state.bstPreview = std::move(bst.state->preview);
    state.slotModified = chosen->modified;
    return {std::move(state), {}};
}

DecodeResult decodeZsnes(std::span<const std::uint8_t> file)
{
    const auto size = static_cast<std::int64_t>(file.size());
    if (!isLongEnoughForZsnes(size))
        return refusedWith(tooShortForAStateReason(size));
    DecodedState state;
    state.format = {std::string(kZsnesFormat), Compression::None};
    state.bytes.assign(file.begin(), file.end());
    state.memoryOffset = kZsnesWramOffset;
    state.memorySize = std::min<std::int64_t>(kGameMemorySize, size - kZsnesWramOffset);
    return {std::move(state), {}};
}

} // namespace

std::span<const std::uint8_t> DecodedState::memory() const
{
    return std::span(bytes).subspan(static_cast<std::size_t>(memoryOffset), static_cast<std::size_t>(memorySize));
}

std::span<std::uint8_t> DecodedState::memory()
{
    return std::span(bytes).subspan(static_cast<std::size_t>(memoryOffset), static_cast<std::size_t>(memorySize));
}

bool isZsnesState(std::span<const std::uint8_t> head)
{
    return hasZsnesHeader(head);
}

bool hasStateSignature(std::span<const std::uint8_t> head)
{
    return hasZsnesHeader(head) || isGzip(head) || isRzip(head) || isRetroArchState(head) || isSnes9xFreeze(head) ||
           isMednafenState(head) || isBsnesSerializerData(head) || isSupafaustState(head) ||
           isMesenSState(head) || isMesen2State(head) || isZipArchive(head);
}

bool isCompressed(std::span<const std::uint8_t> head)
{
    return isGzip(head) || isRzip(head) || isMesen2State(head) || isZipArchive(head);
}

DecodeResult decodeState(std::span<const std::uint8_t> file, std::string_view slot)
{
    if (!slot.empty() && !isZipArchive(file))
        return refusedWith("a slot (" + printableSlot(slot) +
                           ") was named, but the file holds one state, not an archive of several");
    if (isZsnesState(file))
        return decodeZsnes(file);
    if (file.size() > kMaxDecodedSize) {
        return refusedWith("the file is " + std::to_string(file.size()) + " bytes long, more than any save state (" +
                           std::to_string(kMaxDecodedSize / (1024 * 1024)) + " MiB)");
    }
    if (isGzip(file))
        return decodeGzipped(file);
    if (isRzip(file))
        return decodeRzipped(file);
    if (isMesen2State(file))
        return decodeMesen2(file);
    if (isZipArchive(file))
        return decodeBsz(file, slot);
    return decoded(locateUncompressed(file), {file.begin(), file.end()}, Compression::None);
}

DecodeResult decodeState(std::vector<std::uint8_t>&& file, std::string_view slot)
{
    // Only an uncompressed state other than ZSNES's is kept as it is; the
    // checks and refusals are those of the other overload.
    if (!slot.empty() || isZsnesState(file) || file.size() > kMaxDecodedSize || isCompressed(file))
        return decodeState(std::span<const std::uint8_t>(file), slot);
    Located located = locateUncompressed(file);
    return decoded(std::move(located), std::move(file), Compression::None);
}

std::vector<std::uint8_t> encodeState(const DecodedState& state)
{
    switch (state.format.compression) {
    case Compression::Gzip:
        return encodeGzip(state.gzipHeader, state.bytes);
    case Compression::Rzip:
        return encodeRzip(state.bytes, state.rzipChunkSize);
    case Compression::Mesen2:
        return encodeMesen2State(state.mesen2Head, state.bytes);
    case Compression::Bsz:
        return replaceBszMember(state.archive, state.slot, encodeBst(state.bytes, state.bstPreview),
                                state.slotModified);
    case Compression::None:
        break;
    }
    return state.bytes;
}

SlotTransplant withSlotOf(std::span<const std::uint8_t> into, std::span<const std::uint8_t> from,
                          std::string_view slot)
{
    const std::string name = bszSlotName(slot);
    const auto memberOf = [&](std::span<const std::uint8_t> archive, const char* which,
                              std::string& refusal) -> std::optional<BszEntry> {
        if (!isZipArchive(archive)) {
            refusal = std::string(which) + " is no bsnes state archive";
            return std::nullopt;
        }
        BszListing listing = listBszArchive(archive, kMaxDecodedSize);
        if (!listing.ok()) {
            refusal = std::string(which) + " is " + listing.refusal;
            return std::nullopt;
        }
        const auto found = std::ranges::find(listing.entries, name, &BszEntry::slot);
        if (found == listing.entries.end())
            return BszEntry{}; // an empty slot name: not there
        return *found;
    };
    SlotTransplant result;
    const std::optional<BszEntry> source = memberOf(from, "the backup", result.refusal);
    if (!source)
        return result;
    if (source->slot.empty()) {
        result.refusal = "the backup holds no state " + printableSlot(name);
        return result;
    }
    const std::optional<BszEntry> target = memberOf(into, "the file", result.refusal);
    if (!target)
        return result;
    BszMember kept = readBszMember(from, *source);
    if (!kept.ok()) {
        result.refusal = "the backup is " + kept.refusal;
        return result;
    }
    if (!target->slot.empty()) {
        BszMember now = readBszMember(into, *target);
        if (now.ok() && now.bytes == kept.bytes)
            return result;
    }
    result.file = replaceBszMember(into, name, kept.bytes, source->modified);
    if (result.file.empty()) {
        result.refusal = "the state archive could not be written again in memory";
        return result;
    }
    result.changes = true;
    return result;
}

std::string slotName(std::string_view slot)
{
    return bszSlotName(slot);
}

SlotListing listSlots(std::span<const std::uint8_t> file)
{
    if (!isZipArchive(file))
        return {};
    BszListing listing = listBszArchive(file, kMaxDecodedSize);
    if (!listing.ok())
        return {{}, std::move(listing.refusal)};
    SlotListing slots;
    for (const BszEntry& entry : listing.entries)
        slots.entries.push_back({entry.slot, bszSlotArgument(entry.slot), entry.modified});
    return slots;
}

} // namespace quelmar
