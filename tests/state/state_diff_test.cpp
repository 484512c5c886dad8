// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which fields two save states disagree on, read from whole files in memory.
#include "sample_state.h"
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

} // namespace
} // namespace quelmar
