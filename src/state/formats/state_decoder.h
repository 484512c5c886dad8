// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one place that tells the save-state formats apart, by their content
// and never by the file's name: it takes off the compression, asks each
// container's unit in turn where it keeps the game memory, and puts the
// compression back for a save.
#pragma once

#include "state_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

/// The longest file, and the most data a compressed one may inflate to,
/// that is taken for a save state: every real one is under 1 MiB, and a
/// limit keeps a damaged or hostile file from filling the memory.
inline constexpr std::size_t kMaxDecodedSize = 4 * 1024 * 1024;

/// How many bytes from the start of a file hold its signature, whichever
/// format it is (the ZSNES header, the longest, takes 28).
inline constexpr std::size_t kSignatureLength = 32;

/// A save state with its compression taken off.
struct DecodedState {
    StateFormat format;
    std::vector<std::uint8_t> bytes; ///< the file without its compression; the file itself when it has none
    std::int64_t memoryOffset = 0;   ///< where the game memory begins in `bytes`
    std::int64_t memorySize = 0;     ///< kGameMemorySize, or less in a short ZSNES file
    std::vector<std::uint8_t> gzipHeader; ///< Compression::Gzip: the header, kept for the save
    std::uint32_t rzipChunkSize = 0;      ///< Compression::Rzip: the chunk size, kept for the save
    /// Compression::Mesen2: the file before the body's sizes (header, screen
    /// preview, ROM name, compression flag), kept for the save; `bytes` is the body.
    std::vector<std::uint8_t> mesen2Head;
    /// Compression::Bsz: the slot this state is ("Quick/Slot 1"), the whole
    /// archive as read, the state's coded preview and its date, which a
    /// save keeps: it replaces only this slot's member.
    std::string slot;
    std::vector<std::uint8_t> archive;
    std::vector<std::uint8_t> bstPreview;
    std::int64_t slotModified = 0;

    /// The game memory within `bytes`.
    [[nodiscard]] std::span<const std::uint8_t> memory() const;
    [[nodiscard]] std::span<std::uint8_t> memory();
};

struct DecodeResult {
    std::optional<DecodedState> state;
    std::string refusal; ///< what the file is and why it cannot be edited

    [[nodiscard]] bool ok() const { return state.has_value(); }
};

/// Whether a file that begins with these bytes (up to kSignatureLength of
/// them) is a ZSNES state: it begins with the ZSNES header. A file without
/// it is never one, however long.
[[nodiscard]] bool isZsnesState(std::span<const std::uint8_t> head);

/// Whether the bytes begin with the signature of a format the decoder reads
/// (it may still refuse the file when what follows does not hold together).
[[nodiscard]] bool hasStateSignature(std::span<const std::uint8_t> head);

/// Whether a file that begins with these bytes is compressed as a whole
/// (gzip, RZIP, Mesen 2's body, a bsnes archive), so that a save must
/// replace it rather than write in place.
[[nodiscard]] bool isCompressed(std::span<const std::uint8_t> head);

/// Tells what the whole file is and finds its game memory. Only a file
/// positively recognised is accepted: by its signature, and by a structure
/// that holds together to its end. Anything else is refused with what it
/// looks like.
///
/// `slot` chooses one state of a file that holds several (a bsnes .bsz
/// archive: "Quick/Slot 1", "1" for short, "Quick/Undo", "Managed/NAME").
/// Empty, it takes the file's only state, and refuses an archive of more
/// with a reason that lists them; given for any other file, it refuses it.
[[nodiscard]] DecodeResult decodeState(std::span<const std::uint8_t> file, std::string_view slot = {});

/// The same, from a file read whole into memory the caller gives up: an
/// uncompressed state keeps these bytes rather than a copy of them.
[[nodiscard]] DecodeResult decodeState(std::vector<std::uint8_t>&& file, std::string_view slot = {});

/// The file a decoded state makes again: its bytes under the compression it
/// had (the same gzip header, the same RZIP chunk size, the same Mesen 2
/// header with the new body's sizes; in a bsnes archive, its slot's member
/// coded anew beside the others as they were), or themselves. Empty only
/// when a bsnes archive cannot be written again for lack of memory.
[[nodiscard]] std::vector<std::uint8_t> encodeState(const DecodedState& state);

/// A state archive with one slot's state taken from another copy of it.
struct SlotTransplant {
    std::vector<std::uint8_t> file; ///< the archive made; empty when refused or when nothing changes
    bool changes = false;           ///< whether the slot's state differs from what `into` holds
    std::string refusal;            ///< why it cannot be made

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// The bsnes archive `into` with `slot`'s state exactly as the archive
/// `from` holds it (a restore takes it from a backup) and every other state
/// of `into` as it is; a slot `into` lacks is added. Both must be bsnes
/// archives and `from` must hold the slot.
[[nodiscard]] SlotTransplant withSlotOf(std::span<const std::uint8_t> into, std::span<const std::uint8_t> from,
                                        std::string_view slot);

/// The name a slot argument stands for, as StateSlot::name gives it: a
/// number N is "Quick/Slot N", a name ending in ".bst" loses the ending.
[[nodiscard]] std::string slotName(std::string_view slot);

/// One state of a file that holds several.
struct StateSlot {
    std::string name;          ///< what `slot` takes: "Quick/Slot 1", "Quick/Undo", "Managed/Boss"
    std::string shortName;     ///< the shortest argument for it: "1" for "Quick/Slot 1", else the name
    /// When the emulator saved it, seconds since 1970 (from the archive's
    /// date, which ZIP keeps in local time).
    std::int64_t modified = 0;
};

struct SlotListing {
    /// In the file's order; empty for a file of one state. (Not "slots":
    /// Qt takes that word.)
    std::vector<StateSlot> entries;
    std::string refusal;          ///< why an archive cannot be read; empty for any other file

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// The slots of a file's bytes: a bsnes .bsz archive's states, without
/// decoding them; nothing for a file of any other format (which holds one
/// state and takes no slot).
[[nodiscard]] SlotListing listSlots(std::span<const std::uint8_t> file);

} // namespace quelmar
