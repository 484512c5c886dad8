// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which fields two save states disagree on, read from whole files in memory.
#include "sample_state.h"
#include "state/formats/state_decoder.h"
#include "state/formats/state_diff.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace quelmar {
namespace {

using fixture::sampleStateBytes;

TEST(StateDiff, NamesEachChangedFieldWithBothValuesInLoadOrder)
{
    const std::vector<std::uint8_t> sample = sampleStateBytes();
    // Gold is filled last although it lies among Character 1's bytes.
    std::vector<std::uint8_t> changed = test::withBytesAt(sample, kGoldPosition, {0x05, 0x00, 0x00, 0x00});
    changed = test::withBytesAt(changed, test::field("char2.spell16").position(), {0x0C});
    changed = test::withBytesAt(changed, test::field("char1.level").position(), {0x09});

    const std::optional<StateValues> before = valuesOfFileBytes(sample);
    const std::optional<StateValues> after = valuesOfFileBytes(changed);
    ASSERT_TRUE(before && after);
    const std::vector<FieldChange> changes = changedFields(*before, *after);
    ASSERT_EQ(changes.size(), 3U);
    EXPECT_EQ(changes[0].field->name, "char1.level");
    EXPECT_EQ(changes[0].from, *before->valueOf("char1.level"));
    EXPECT_EQ(changes[0].to, 9);
    EXPECT_EQ(changes[1].field->name, "char2.spell16");
    EXPECT_EQ(changes[1].to, 12);
    EXPECT_EQ(changes[2].field->name, "gold");
    EXPECT_EQ(changes[2].to, 5);

    EXPECT_TRUE(changedFields(*before, *before).empty());
}

TEST(StateDiff, BytesOutsideTheFieldsChangeNothingAndShortFilesHoldNoValues)
{
    std::vector<std::uint8_t> sample = sampleStateBytes();
    const std::optional<StateValues> before = valuesOfFileBytes(sample);
    sample[kCharacterBase] ^= 0xFF; // the byte after Character 1's level belongs to no field
    ASSERT_TRUE(before);
    EXPECT_TRUE(changedFields(*before, *valuesOfFileBytes(sample)).empty());

    sample.resize(kLastLoadedPosition);
    EXPECT_TRUE(valuesOfFileBytes(sample).has_value());
    sample.pop_back();
    EXPECT_FALSE(valuesOfFileBytes(sample).has_value());
}

// What lies outside the shown fields, counted byte by byte: the requests'
// bytes and the emulator's own data count, the shown fields do not.
struct OtherBytesCase {
    const char* name;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> changes; ///< 1-based positions and new bytes
    int lengthChange;                                              ///< bytes added (or, negative, cut) at the end
    std::size_t expected;
};

const OtherBytesCase kOtherBytesCases[] = {
    {"identical", {}, 0, 0},
    {"shown_fields_only", {{10710, {9}}, {kGoldPosition, {1, 2, 3, 4}}}, 0, 0},
    {"experience", {{10729, {0x7F, 0x96, 0x98}}}, 0, 3},
    {"kill_marker", {{10931, {0x40}}}, 0, 1},
    {"item_storage", {{kItemStoragePosition, {1, 99, 2, 99}}}, 0, 4},
    {"emulator_data_before_the_memory", {{100, {0xAA}}}, 0, 1},
    {"byte_beside_a_field", {{kCharacterBase + 1, {0xEE}}}, 0, 1},
    {"longer", {}, 10, 10},
    {"shorter", {}, -7, 7},
};

class OtherBytesTest : public testing::TestWithParam<OtherBytesCase> {};

TEST_P(OtherBytesTest, CountsBytesOutsideTheShownFields)
{
    const OtherBytesCase& row = GetParam();
    const std::vector<std::uint8_t> sample = sampleStateBytes();
    std::vector<std::uint8_t> changed = sample;
    for (const auto& [position, bytes] : row.changes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // A change that puts back the same byte would count nothing.
            std::uint8_t& at = changed.at(static_cast<std::size_t>(position - 1) + i);
            at = bytes[i] == at ? static_cast<std::uint8_t>(~bytes[i]) : bytes[i];
        }
    }
    changed.resize(static_cast<std::size_t>(static_cast<std::int64_t>(changed.size()) + row.lengthChange), 0);
    const DecodeResult from = decodeState(sample);
    const DecodeResult to = decodeState(changed);
    ASSERT_TRUE(from.ok() && to.ok());
    EXPECT_EQ(otherDifferingBytes(*from.state, *to.state), row.expected);
    EXPECT_EQ(otherDifferingBytes(*to.state, *from.state), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, OtherBytesTest, testing::ValuesIn(kOtherBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
