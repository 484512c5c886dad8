// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text the editor shows for a loaded value, as a save would receive it
// back when the user changed nothing.
#pragma once

#include "state/transaction/save_state.h"

#include <cstdint>

namespace quelmar::fuzz {

/// What a control holds after a load: the decimal text, or for a spell slot
/// its list entry, or "Unknown" together with the code it was loaded with.
inline FieldEdit shownEdit(const Field& field, std::int64_t value)
{
    return unchangedEdit({&field, value});
}

/// The number stored in a field's little-endian bytes: signed for the gold,
/// unsigned for everything else.
inline std::int64_t storedValue(const Field& field, const std::uint8_t* bytes)
{
    std::uint32_t value = 0;
    for (int i = field.size; i-- > 0;)
        value = value << 8 | bytes[i];
    if (field.kind == FieldKind::Long)
        return static_cast<std::int32_t>(value);
    return value;
}

} // namespace quelmar::fuzz
