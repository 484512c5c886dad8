// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cross_check.h"

#include "emulator_paths.h"
#include "test_rom.h"
#include "wram_checks.h"

#include "state/game/field_map.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quelmar::emu {

namespace {

constexpr auto kToolTimeout = 30s;

// Each edit's bytes are little-endian. Gold 123456789 is 0x075BCD15, written as 15 CD 5B 07;
// hp_left 1234 is 0x04D2, written as D2 04.
const WramEdit kEdits[] = {
    {"char1.level=99", 0x1DC2, {0x63}},
    {"char1.hp_left=1234", 0x1DC4, {0xD2, 0x04}},
    {"gold=123456789", 0x1DD8, {0x15, 0xCD, 0x5B, 0x07}},
    {"char2.spell16=200", 0x1E4F, {0xC8}},
    {"enemy1.hp=4321", 0x1E84, {0xE1, 0x10}},
    {"enemy3.hp=65535", 0x1F84, {0xFF, 0xFF}},
};

// Fields that lie wholly in the pattern, with the values the pattern gives them.
struct PatternField {
    const char* name;
    std::int64_t value;
};
const PatternField kPatternFields[] = {
    {"char1.hp_left", 0x1312}, {"char1.power", 0x1B1A}, {"char1.magic", 0x1C}, {"char1.guard", 0x2B2A},
    {"char1.spell1", 0x2E},    {"gold", 0x29282726},    {"char2.hp_left", 0x2322}, {"char2.spell3", 0x40},
};

// Reads field.size bytes little-endian, from the highest address down. For example, bytes D2 04
// give 0x04 and then 0x04D2 = 1234. Long fields are sign-extended through int32; every other kind
// stays unsigned.
std::int64_t valueInWram(const Field& field, std::span<const std::uint8_t> wram)
{
    std::uint32_t value = 0;
    for (int i = field.size - 1; i >= 0; --i)
        value = (value << 8) | wram[static_cast<std::size_t>(field.address + i)];
    return field.kind == FieldKind::Long ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

} // namespace

ShownFields showFields(const std::string& file, const std::string& logStem)
{
    ShownFields shown;
    shown.run = runProcess({kStateTool, "show", file}, logStem, kToolTimeout);
    std::istringstream lines(shown.run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // The format line is kept as text, since stoll could not parse it.
        if (line.starts_with("format=")) {
            shown.format = line.substr(equals + 1);
            continue;
        }
        // A spell slot's line goes on with its list entry: "24 (24-Heal 1)".
        shown.values[line.substr(0, equals)] = std::stoll(line.substr(equals + 1));
    }
    return shown;
}

std::span<const WramEdit> crossTestEdits()
{
    return kEdits;
}

ProcessResult setCrossTestFields(const std::string& file, const std::string& logStem)
{
    std::vector<std::string> argv = {kStateTool, "set", file};
    for (const WramEdit& edit : kEdits)
        argv.emplace_back(edit.assignment);
    // Unlike the item tests, this uses no --fill-items, so only the bytes of kEdits may change.
    argv.emplace_back("--no-backup");
    return runProcess(argv, logStem, kToolTimeout);
}

Bytes withCrossTestEdits(Bytes wram)
{
    // Assumes wram is whole work RAM; each edit's offset plus its length must lie inside it.
    for (const WramEdit& edit : kEdits)
        std::copy(edit.bytes.begin(), edit.bytes.end(), wram.begin() + edit.wramOffset);
    return wram;
}

Bytes withCrossTestEditsAndItems(Bytes wram)
{
    wram = withCrossTestEdits(std::move(wram));
    // Item n fills two bytes. Item 0 puts id 1 at $4C00 and 99 at $4C01; item 254 puts id 255 at
    // $4DFC and 99 at $4DFD.
    for (int item = 0; item < kItemCount; ++item) {
        wram[kItemStorage + 2 * item] = static_cast<std::uint8_t>(item + 1);
        wram[kItemStorage + 2 * item + 1] = kItemQuantity;
    }
    return wram;
}

Bytes withEcho(Bytes wram)
{
    // Callers apply this after the items are filled, so $0201 echoes the filled quantity at $4C01.
    wram[0x200] = wram[0x1DC3];
    wram[0x201] = wram[0x4C01];
    return wram;
}

void expectShownFieldsMatchWram(const ShownFields& shown, std::string_view format,
                                std::span<const std::uint8_t> wram)
{
    ASSERT_EQ(shown.run.exitStatus, 0) << "quelmar-state show failed: " << shown.run.err;
    EXPECT_EQ(shown.format, format);
    // Checked first, because valueInWram indexes wram without bounds.
    ASSERT_EQ(wram.size(), kWramSize);
    // One message naming every wrong field: a state read at the wrong place
    // gets all of them wrong, and seventy failures would hide that.
    std::string wrong;
    int wrongCount = 0;
    for (const Field* field : loadOrder()) {
        const auto found = shown.values.find(field->name);
        const std::int64_t inWram = valueInWram(*field, wram);
        if (found == shown.values.end()) {
            wrong += field->name + " not shown; ";
            ++wrongCount;
        } else if (found->second != inWram) {
            wrong += field->name + " shows " + std::to_string(found->second) + ", work RAM holds " +
                     std::to_string(inWram) + "; ";
            ++wrongCount;
        }
    }
    // Fatal, so the pattern checks below run only when every field agrees with work RAM.
    ASSERT_EQ(wrongCount, 0) << wrongCount << " of " << loadOrder().size()
                             << " fields differ from the emulator's work RAM: " << wrong;
    for (const PatternField& expected : kPatternFields)
        EXPECT_EQ(shown.values.at(expected.name), expected.value) << expected.name << " does not show the ROM's pattern";
}

void expectOnlyTheEditsChanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    ASSERT_EQ(before.size(), kWramSize);
    ASSERT_EQ(after.size(), kWramSize);
    // Built from before alone, so any byte the load changed outside the edits shows up as a
    // difference.
    const Bytes expected = withCrossTestEdits(Bytes(before.begin(), before.end()));
    const std::vector<std::uint32_t> wrong = differingOffsets(expected, after);
    EXPECT_TRUE(wrong.empty()) << "work RAM after the load differs from the edited state's at " << wrong.size()
                               << " bytes (expected -> seen): " << describeDifferences(expected, after, wrong);
}

} // namespace quelmar::emu
