// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What mednafen's save states and the cores built from its code share: a
// section begins with its name in a 32-byte field padded with zero bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quelmar::formats {

inline constexpr std::size_t kMednafenSectionNameLength = 32;

/// The name in a zero-padded field: the bytes up to the first zero.
[[nodiscard]] inline std::string_view mednafenName(std::span<const std::uint8_t> field)
{
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0)
        ++length;
    return {reinterpret_cast<const char*>(field.data()), length};
}

/// Whether a 32-byte field holds a section name as mednafen writes one: at
/// least one visible ASCII character, then only zero bytes.
[[nodiscard]] inline bool isMednafenSectionName(std::span<const std::uint8_t> field)
{
    const std::string_view name = mednafenName(field);
    if (name.empty() || field.size() != kMednafenSectionNameLength)
        return false;
    for (const char c : name) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    for (std::size_t i = name.size(); i < field.size(); ++i) {
        if (field[i] != 0)
            return false;
    }
    return true;
}

} // namespace quelmar::formats
