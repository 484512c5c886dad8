// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_diff.h"

#include "load_state.h"
#include "state_decoder.h"

#include <algorithm>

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

std::size_t otherDifferingBytes(const DecodedState& from, const DecodedState& to)
{
    // The bytes of the loaded fields, by their place in `from`; states of
    // one file keep their game memory at one place.
    std::vector<bool> shown(from.bytes.size(), false);
    for (const Field* field : loadOrder()) {
        for (int i = 0; i < field->size; ++i) {
            const std::int64_t at = from.memoryOffset + field->address + i;
            if (at >= 0 && static_cast<std::size_t>(at) < shown.size())
                shown[static_cast<std::size_t>(at)] = true;
        }
    }
    const std::size_t common = std::min(from.bytes.size(), to.bytes.size());
    std::size_t count = std::max(from.bytes.size(), to.bytes.size()) - common;
    for (std::size_t i = 0; i < common; ++i) {
        if (from.bytes[i] != to.bytes[i] && !shown[i])
            ++count;
    }
    return count;
}

std::optional<StateValues> valuesOfFileBytes(std::span<const std::uint8_t> wholeFile)
{
    const DecodeResult decoded = decodeState(wholeFile);
    if (!decoded.ok())
        return std::nullopt;
    return valuesOfGameMemory(decoded.state->memory());
}

} // namespace quelmar
