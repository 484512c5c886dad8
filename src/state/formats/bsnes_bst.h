// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One state of standalone bsnes (a .bst, a member of its .bsz archive): a
// 12-byte header of three little-endian 32-bit words (the signature
// 0x5A220000, the length of the coded state, the length of the coded
// preview), the serializer blob under bsnes's run-length coding
// (bsnes_rle.h), then the preview image, coded too, which a save keeps as
// it is.
#pragma once

#include "located_memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar::formats {

/// How long the header of a .bst is.
inline constexpr std::size_t kBstHeaderLength = 12;

/// A .bst taken apart.
struct BstState {
    std::vector<std::uint8_t> blob;    ///< the serializer blob, decoded: a bsnes 115 blob
    std::vector<std::uint8_t> preview; ///< the coded preview, as the file holds it
    Located located;                   ///< the game memory in `blob`
};

struct BstDecoded {
    std::optional<BstState> state;
    std::string refusal; ///< what the bytes are and why they cannot be edited

    [[nodiscard]] bool ok() const { return state.has_value(); }
};

/// Whether the bytes begin with a .bst's signature.
[[nodiscard]] bool isBst(std::span<const std::uint8_t> bytes);

/// Takes a .bst apart: its lengths must add up to exactly the bytes given,
/// its coded state decode to at most `limit` bytes with nothing left over,
/// and the blob be a bsnes 115 blob whose game memory is found.
[[nodiscard]] BstDecoded decodeBst(std::span<const std::uint8_t> bytes, std::size_t limit);

/// The .bst again: the same header layout, the blob coded anew, the same preview.
[[nodiscard]] std::vector<std::uint8_t> encodeBst(std::span<const std::uint8_t> blob,
                                                  std::span<const std::uint8_t> preview);

} // namespace quelmar::formats
