// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a file looks like when no container's unit recognises it. The editor
// edits only what it positively recognises; this unit exists so that the
// refusal still helps: a signature damaged by a bit or two, the raw data of
// an emulator whose layout cannot be known, or no signature at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quelmar::formats {

/// The refusal for the snes9x2005 core's data, when the bytes look like it:
/// a raw copy of the emulator's C structures, without a signature, whose
/// layout (and so the place of the game memory) depends on the compiler and
/// the machine of the build that wrote it. Known only by its length in the
/// common x86-64 build; it is never edited either way.
[[nodiscard]] std::optional<std::string> snes9x2005Refusal(std::span<const std::uint8_t> bytes);

/// The refusal for bytes no container recognised: what they look like.
[[nodiscard]] std::string unrecognisedRefusal(std::span<const std::uint8_t> bytes);

} // namespace quelmar::formats
