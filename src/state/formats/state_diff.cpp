// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_diff.h"

#include "load_state.h"
#include "state_decoder.h"

namespace quelmar {

std::vector<FieldChange> changedFields(const StateValues& from, const StateValues& to)
{
    std::vector<FieldChange> changes;
    for (const FieldValue& before : from.fields) {
        for (const FieldValue& after : to.fields) {
            if (after.field == before.field && after.value != before.value)
                changes.push_back({before.field, before.value, after.value});
        }
    }
    return changes;
}

std::optional<StateValues> valuesOfFileBytes(std::span<const std::uint8_t> wholeFile)
{
    const DecodeResult decoded = decodeState(wholeFile);
    if (!decoded.ok())
        return std::nullopt;
    return valuesOfGameMemory(decoded.state->memory());
}

} // namespace quelmar
