// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_diff.h"

#include "load_state.h"
#include "state_decoder.h"
#include "zsnes_state.h"
#include "state/os/byte_file.h"

#include <algorithm>

namespace quelmar {

// Each field of `from` is looked for among the fields of `to` by its `Field` pointer, so changes
// come out in `from`'s order, and a field absent from `to` yields nothing.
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
    // The loaded fields' bytes are marked at `from.memoryOffset` plus their address, and marks
    // that fall outside `from`'s bytes are dropped. The same marks are then used for `to`.
    for (const Field* field : loadOrder()) {
        for (int i = 0; i < field->size; ++i) {
            const std::int64_t at = from.memoryOffset + field->address + i;
            if (at >= 0 && static_cast<std::size_t>(at) < shown.size())
                shown[static_cast<std::size_t>(at)] = true;
        }
    }
    const std::size_t common = std::min(from.bytes.size(), to.bytes.size());
    // The longer state's extra bytes all count. For example, 100 against 120 bytes gives a common
    // length of 100 and a starting count of 20.
    std::size_t count = std::max(from.bytes.size(), to.bytes.size()) - common;
    for (std::size_t i = 0; i < common; ++i) {
        // `shown` has as many entries as `from`'s bytes, and `i` stays below `common`, so the
        // index stays in range.
        if (from.bytes[i] != to.bytes[i] && !shown[i])
            ++count;
    }
    return count;
}

namespace {

// 1 MiB, which is 1048576 bytes, read from each file per step.
constexpr std::int64_t kComparedPiece = 1024 * 1024;

// The whole file, or nothing when it cannot be read or is longer than any
// save state.
std::optional<std::vector<std::uint8_t>> wholeFile(ByteFile& file)
{
    // A negative size is refused, and so is any size above `kMaxDecodedSize`, before the buffer is
    // allocated.
    if (file.size() < 0 || file.size() > static_cast<std::int64_t>(kMaxDecodedSize))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (!file.readAt(0, bytes))
        return std::nullopt;
    return bytes;
}

bool startsWithZsnesHeader(ByteFile& file)
{
    // A file shorter than `kSignatureLength` gives a shorter head, which `isZsnesState` then
    // judges.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(file.size(), kSignatureLength)));
    return file.readAt(0, head) && isZsnesState(head);
}

std::optional<std::size_t> otherZsnesBytes(ByteFile& from, ByteFile& to)
{
    // These are file offsets: the ZSNES WRAM offset plus each field's address and byte. They are
    // sorted so that each differing byte costs one binary search.
    std::vector<std::int64_t> shown;
    for (const Field* field : loadOrder()) {
        for (int i = 0; i < field->size; ++i)
            shown.push_back(kZsnesWramOffset + field->address + i);
    }
    std::sort(shown.begin(), shown.end());
    const std::int64_t common = std::min(from.size(), to.size());
    std::size_t count = static_cast<std::size_t>(std::max(from.size(), to.size()) - common);
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    // For example, a common length of 2.5 MiB is read as 1 MiB, then 1 MiB, then 0.5 MiB.
    for (std::int64_t at = 0; at < common; at += kComparedPiece) {
        const auto piece = static_cast<std::size_t>(std::min(kComparedPiece, common - at));
        a.resize(piece);
        b.resize(piece);
        // One failed read voids the whole count rather than giving a partial one.
        if (!from.readAt(at, a) || !to.readAt(at, b))
            return std::nullopt;
        for (std::size_t i = 0; i < piece; ++i) {
            const std::int64_t position = at + static_cast<std::int64_t>(i);
            if (a[i] != b[i] && !std::binary_search(shown.begin(), shown.end(), position))
                ++count;
        }
    }
    return count;
}

} // namespace

std::optional<std::size_t> otherDifferingBytes(ByteFile& from, ByteFile& to, std::string_view fromSlot,
                                               std::string_view toSlot)
{
    // Pieces are compared only when both files are ZSNES states and no slot is named. Any other
    // pair goes through the full decode below.
    if (startsWithZsnesHeader(from) && startsWithZsnesHeader(to) && fromSlot.empty() && toSlot.empty())
        return otherZsnesBytes(from, to);
    const std::optional<std::vector<std::uint8_t>> fromBytes = wholeFile(from);
    const std::optional<std::vector<std::uint8_t>> toBytes = wholeFile(to);
    if (!fromBytes || !toBytes)
        return std::nullopt;
    const DecodeResult fromState = decodeState(*fromBytes, fromSlot);
    const DecodeResult toState = decodeState(*toBytes, toSlot);
    if (!fromState.ok() || !toState.ok())
        return std::nullopt;
    // The comparison uses `from`'s memory offset for both states.
    return otherDifferingBytes(*fromState.state, *toState.state);
}

std::optional<StateValues> valuesOfFileBytes(std::span<const std::uint8_t> wholeFile, std::string_view slot)
{
    const DecodeResult decoded = decodeState(wholeFile, slot);
    if (!decoded.ok())
        return std::nullopt;
    // The values are read from the decoded game memory, whatever the file's compression was.
    return valuesOfGameMemory(decoded.state->memory());
}

} // namespace quelmar
