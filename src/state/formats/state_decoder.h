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
/// (gzip, RZIP, Mesen 2's body), so that a save must replace it rather than
/// write in place.
[[nodiscard]] bool isCompressed(std::span<const std::uint8_t> head);

/// Tells what the whole file is and finds its game memory. Only a file
/// positively recognised is accepted: by its signature, and by a structure
/// that holds together to its end. Anything else is refused with what it
/// looks like.
[[nodiscard]] DecodeResult decodeState(std::span<const std::uint8_t> file);

/// The same, from a file read whole into memory the caller gives up: an
/// uncompressed state keeps these bytes rather than a copy of them.
[[nodiscard]] DecodeResult decodeState(std::vector<std::uint8_t>&& file);

/// The file a decoded state makes again: its bytes under the compression it
/// had (the same gzip header, the same RZIP chunk size, the same Mesen 2
/// header with the new body's sizes), or themselves.
[[nodiscard]] std::vector<std::uint8_t> encodeState(const DecodedState& state);

} // namespace quelmar
