// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The libretro core data of Beetle Supafaust: mednafen's lean state layout,
// which has no file header and no lengths. Each section is its 32-byte name,
// an 8-byte marker, then its variables as they are, larger arrays aligned to
// 16 bytes from the start of the data. The core checks nothing it could
// report: a state whose markers are off loads "successfully" and changes
// nothing, so the editor must be sure of the layout before it writes.
//
// Section SNES holds the work RAM (the game memory) first, then 11 bytes of
// multiplier, divider and WRAM-port registers, after which the next section
// (CPU) begins. The other sections' lengths depend on the core's build; the
// walk finds each next section by its name and marker, and the last one
// runs to the end of the data.
#pragma once

#include "located_memory.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

/// Whether the bytes begin with a section header of Supafaust's layout: a
/// zero-padded name and the section marker.
[[nodiscard]] bool isSupafaustState(std::span<const std::uint8_t> bytes);

/// Walks every section to the end of the bytes and finds the game memory in
/// section SNES. `prefix` goes before "supafaust" in the format's name
/// ("retroarch+" inside RetroArch's container).
[[nodiscard]] Located locateInSupafaustState(std::span<const std::uint8_t> bytes, std::string_view prefix);

} // namespace quelmar::formats
