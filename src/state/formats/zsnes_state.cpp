// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zsnes_state.h"

#include "byte_order.h"
#include "state/game/field_map.h"

namespace quelmar::formats {

bool hasZsnesHeader(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view kCurrent = "ZSNES Save State File V143\x1A\x8F";
    constexpr std::string_view kOlder = "ZSNES Save State File V0.6\x1A\x3C";
    static_assert(kCurrent.size() == kZsnesHeaderLength && kOlder.size() == kZsnesHeaderLength);
    return startsWith(bytes, kCurrent) || startsWith(bytes, kOlder);
}

bool isLongEnoughForZsnes(std::int64_t size)
{
    return size >= kLastLoadedPosition;
}

} // namespace quelmar::formats
