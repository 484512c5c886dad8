// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which fields two save states hold different values in: what `diff`, the
// backup list and the editor's "changed on disk" question all show.
#pragma once

#include "state/game/state_values.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quelmar {

/// One field whose value differs between two states.
struct FieldChange {
    const Field* field = nullptr;
    std::int64_t from = 0;
    std::int64_t to = 0;
};

/// The fields whose values differ, in load order. Both must hold every
/// loaded field (as loadState returns them); a field missing from either is
/// left out.
[[nodiscard]] std::vector<FieldChange> changedFields(const StateValues& from, const StateValues& to);

struct DecodedState;

/// How many bytes of two save states (their compression taken off) differ
/// outside the fields a load reads: the experience, the kill markers, the
/// item storage and whatever else the emulator keeps, byte by byte from the
/// start, the longer one's extra bytes counted too. What a list of values
/// alone would hide when it says two states hold the same values.
[[nodiscard]] std::size_t otherDifferingBytes(const DecodedState& from, const DecodedState& to);

class ByteFile;

/// The same count, read from two open files. Two ZSNES states, which need no
/// decoding and may be long, are compared in pieces of at most 1 MiB, so
/// memory does not grow with the file; any other pair is read and decoded
/// whole, as a load reads it. Nothing when either file cannot be read or is
/// no save state this editor reads.
/// `fromSlot` and `toSlot` choose a state of a file that holds several.
[[nodiscard]] std::optional<std::size_t> otherDifferingBytes(ByteFile& from, ByteFile& to,
                                                             std::string_view fromSlot = {},
                                                             std::string_view toSlot = {});

/// The values of a whole save state held in memory (a backup), in any
/// format, or nothing when the bytes are not a save state the editor can read.
/// `slot` chooses a state of a file that holds several.
[[nodiscard]] std::optional<StateValues> valuesOfFileBytes(std::span<const std::uint8_t> wholeFile,
                                                           std::string_view slot = {});

} // namespace quelmar
