// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save on arbitrary texts, check boxes and file troubles: each text's
// conversion, the plan of writes, and what the file holds afterwards.

#include "check.h"
#include "fuzz_input.h"
#include "memory_byte_file.h"
#include "shown_edit.h"
#include "state/game/field_map.h"
#include "state/game/number_text.h"
#include "state/transaction/save_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace quelmar;
using fuzz::FuzzInput;
using fuzz::MemoryByteFile;

bool inRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

void checkConversion(const FieldEdit& edit)
{
    const Field& field = *edit.field;
    const ConvertedField converted = convertFieldText(edit);
    FUZZ_CHECK(converted.ok() == converted.refusal.empty());
    if (!converted.ok()) {
        FUZZ_CHECK(converted.bytes.empty());
    } else {
        FUZZ_CHECK(field.access == FieldAccess::ReadWrite);
        FUZZ_CHECK(converted.bytes.size() == static_cast<std::size_t>(field.size));
    }

    // Typed numbers are taken exactly when they fit the field.
    const double leading = roundHalfEven(leadingNumberValue(edit.text));
    switch (field.kind) {
    case FieldKind::Byte: {
        const std::optional<double> whole = wholeNumberValue(edit.text);
        FUZZ_CHECK(converted.ok() == (whole && inRange(roundHalfEven(*whole), 0, 255)));
        break;
    }
    case FieldKind::Word:
        FUZZ_CHECK(converted.ok() == inRange(leading, 0, 65535));
        break;
    case FieldKind::Long:
        FUZZ_CHECK(converted.ok() == inRange(leading, -2147483648.0, 2147483647.0));
        break;
    case FieldKind::SpellCode:
        break;
    case FieldKind::Experience:
    case FieldKind::KillMarker:
    case FieldKind::ItemStorage:
        FUZZ_CHECK(!converted.ok());
        break;
    }
    if (!converted.ok())
        return;
    const std::int64_t value = fuzz::storedValue(field, converted.bytes.data());
    if (field.kind == FieldKind::Word || field.kind == FieldKind::Long)
        FUZZ_CHECK(static_cast<double>(value) == leading);

    // What a load shows for the stored value saves back to the same bytes.
    const ConvertedField again = convertFieldText(fuzz::shownEdit(field, value));
    FUZZ_CHECK(again.ok() && again.bytes == converted.bytes);
}

// Every write covers exactly one field of the map: nothing else in the file is touched.
void checkPlan(const SaveRequest& request, const SavePlan& plan)
{
    std::size_t refused = 0;
    for (const FieldEdit& edit : request.edits)
        refused += convertFieldText(edit).ok() ? 0 : 1;
    FUZZ_CHECK(plan.refusals.size() == refused);
    FUZZ_CHECK(plan.ok() == (refused == 0));
    if (!plan.ok()) {
        FUZZ_CHECK(plan.writes.empty());
        return;
    }
    const auto ticked = [](const auto& boxes) { return static_cast<std::size_t>(std::count(boxes.begin(), boxes.end(), true)); };
    FUZZ_CHECK(plan.writes.size() == request.edits.size() + ticked(request.maxExperience) + ticked(request.killEnemy) +
                                         (request.fillItemStorage ? 1 : 0));
    std::int64_t required = 0;
    for (const ByteWrite& write : plan.writes) {
        const auto& table = fieldTable();
        const bool onAField = std::any_of(table.begin(), table.end(), [&](const Field& field) {
            return field.address == write.offset && static_cast<std::size_t>(field.size) == write.bytes.size();
        });
        FUZZ_CHECK(onAField);
        required = std::max(required, write.offset + static_cast<std::int64_t>(write.bytes.size()));
    }
    FUZZ_CHECK(plan.requiredSize() == required);
}

std::vector<std::uint8_t> patternFile(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

bool untouchedOutsideWrites(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                            const std::vector<ByteWrite>& writes)
{
    std::vector<bool> written(before.size(), false);
    for (const ByteWrite& write : writes)
        std::fill_n(written.begin() + write.offset, write.bytes.size(), true);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!written[i] && before[i] != after[i])
            return false;
    }
    return true;
}

// The file is either fully saved, or as it was, and the error says which:
// "left as it was" exactly when it is.
void checkApply(const SavePlan& plan, FuzzInput& input)
{
    // A save only goes into a file that is long enough to be a save state.
    // The plan is by game memory address; the file is a ZSNES state.
    const std::vector<ByteWrite> writes = writesInFile(plan.writes, kZsnesWramOffset);
    const std::int64_t required = std::max<std::int64_t>(kZsnesWramOffset + plan.requiredSize(), kLastLoadedPosition);
    const std::uint8_t sizeChoice = input.byte();
    std::int64_t size = required + sizeChoice / 4;
    if (sizeChoice % 4 == 0)
        size = std::max<std::int64_t>(0, required - 1 - sizeChoice / 4);
    const bool failReads = input.byte() == 0xFF;
    const std::uint8_t failing = input.byte();
    const std::size_t landed = input.byte();
    const bool stuck = input.flag();

    const std::vector<std::uint8_t> before = patternFile(static_cast<std::size_t>(size));
    MemoryByteFile file(before);
    if (failReads)
        file.failReads();
    file.failWrite(failing, landed, stuck);

    const std::optional<FileError> error = applyWrites(file, writes, "state.zst");
    FUZZ_CHECK(file.bytes().size() == before.size());
    // A save with nothing to write reads nothing either.
    if (size < required || (failReads && !plan.writes.empty())) {
        FUZZ_CHECK(error && !error->reason.empty() && error->path == "state.zst");
        FUZZ_CHECK(file.writeCount() == 0 && file.bytes() == before && error->fileUnchanged);
        return;
    }
    std::vector<std::uint8_t> expected = before;
    for (const ByteWrite& write : writes)
        std::copy(write.bytes.begin(), write.bytes.end(), expected.begin() + write.offset);
    // Each region is one write, so the failing write is only reached when
    // there are more regions than its number.
    if (!error) {
        FUZZ_CHECK(file.bytes() == expected);
        return;
    }
    FUZZ_CHECK(file.writeCount() > failing);
    FUZZ_CHECK(untouchedOutsideWrites(before, file.bytes(), writes));
    const bool leftAsItWas = file.bytes() == before;
    FUZZ_CHECK(error->fileUnchanged == leftAsItWas);
    FUZZ_CHECK((error->reason.find("left as it was") != std::string::npos) == leftAsItWas);
    FUZZ_CHECK((error->reason.find("may hold part") != std::string::npos) == !leftAsItWas);
    if (!stuck)
        FUZZ_CHECK(leftAsItWas);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input({data, size});
    SaveRequest request;
    const std::uint8_t boxes = input.byte();
    request.maxExperience = {(boxes & 1) != 0, (boxes & 2) != 0};
    request.killEnemy = {(boxes & 4) != 0, (boxes & 8) != 0, (boxes & 16) != 0};
    request.fillItemStorage = (boxes & 32) != 0;
    const std::uint8_t editCount = input.byte() % 64;

    const std::vector<Field>& table = fieldTable();
    for (std::uint8_t i = 0; i < editCount && !input.empty(); ++i) {
        FieldEdit edit{&table[input.byte() % table.size()], {}, std::nullopt};
        if (input.flag())
            edit.keptSpellCode = input.byte();
        edit.text = input.text();
        checkConversion(edit);
        request.edits.push_back(std::move(edit));
    }

    const SavePlan plan = planSave(request);
    checkPlan(request, plan);
    if (plan.ok())
        checkApply(plan, input);
    return 0;
}
