// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Files the editor recognises but cannot edit. Each must be refused by name:
// opened as a ZSNES state (the fallback for files without a signature), a
// save would write the game's values into the middle of someone else's data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quelmar::formats {

/// What the bytes are and why they cannot be edited, when they begin with
/// the signature of a format the editor knows of but does not edit.
[[nodiscard]] std::optional<std::string> foreignFormat(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
