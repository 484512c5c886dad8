// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Standalone bsnes's state archive, ROMNAME.bsz: a ZIP archive whose
// members are its states (bsnes_bst.h), named "Quick/Slot 1.bst" to
// "Quick/Slot 9.bst", "Quick/Undo.bst", "Quick/Redo.bst" and
// "Managed/NAME.bst". bsnes stores them uncompressed and reads deflated
// ones too. A slot is a member's name without ".bst".
//
// Only an archive of nothing but such members, stored or deflated, under
// distinct names, is taken for one: any other ZIP is some other program's.
// A save replaces one member and copies every other one's data as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::formats {

/// One state in the archive.
struct BszEntry {
    std::string slot;           ///< the member's name without ".bst": "Quick/Slot 1"
    std::int64_t modified = 0;  ///< when bsnes saved it, seconds since 1970 (ZIP dates a member in local time)
    std::uint64_t index = 0;    ///< the member's place in the archive
    std::uint64_t size = 0;     ///< the member's length, uncompressed
};

struct BszListing {
    std::vector<BszEntry> entries; ///< in the archive's order
    std::string refusal;           ///< why the bytes are no bsnes archive

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Whether the bytes begin as a ZIP archive does (a member, or the end of
/// an empty archive).
[[nodiscard]] bool isZipArchive(std::span<const std::uint8_t> bytes);

/// Lists the archive's states without reading them; refuses a damaged
/// archive, an encrypted member, one compressed otherwise than stored or
/// deflated, one whose name does not end in ".bst", one longer than
/// `limit`, and two of one name.
[[nodiscard]] BszListing listBszArchive(std::span<const std::uint8_t> archive, std::size_t limit);

struct BszMember {
    std::vector<std::uint8_t> bytes; ///< the member, uncompressed
    std::string refusal;

    [[nodiscard]] bool ok() const { return refusal.empty(); }
};

/// Reads one listed member whole, its checksum checked.
[[nodiscard]] BszMember readBszMember(std::span<const std::uint8_t> archive, const BszEntry& entry);

/// The archive again with `slot`'s member replaced by `member`, stored
/// uncompressed as bsnes stores it, dated `modified` (a new member when it
/// has none of that name); every other member's data is copied as it is.
/// Empty when the archive cannot be rewritten (it was listed before, so
/// only a lack of memory does that).
[[nodiscard]] std::vector<std::uint8_t> replaceBszMember(std::span<const std::uint8_t> archive,
                                                         std::string_view slot,
                                                         std::span<const std::uint8_t> member,
                                                         std::int64_t modified);

/// The member name a slot argument means: a number N is "Quick/Slot N";
/// anything else is the member's name, with or without ".bst".
[[nodiscard]] std::string bszSlotName(std::string_view slot);

/// The shortest argument that names a slot: "1" for "Quick/Slot 1", else the name.
[[nodiscard]] std::string bszSlotArgument(std::string_view slot);

} // namespace quelmar::formats
