// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// mednafen's save states: a 32-byte header ("MDFNSVST", the version, the
// total length and the preview's width and height), the preview as RGB
// bytes, then sections of a 32-byte name and a length, each holding entries
// of a one-byte name length, the name, a length and the data. mednafen
// checks the signature and that the file holds the total length, no
// checksum.
//
// The snes_faust module keeps the game memory in section SNES, entry WRAM.
// The snes module keeps a whole older bsnes blob in section DATA, entry
// OmniCat, whose game memory follows a 524-byte header.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>

namespace quelmar::formats {

/// Whether the bytes begin with "MDFNSVST".
[[nodiscard]] bool isMednafenState(std::span<const std::uint8_t> bytes);

/// Reads the header, steps over the preview and walks the sections to the
/// entry that holds the game memory.
[[nodiscard]] Located locateInMednafenState(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
