// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loading: every field of the sample, the encodings at their edges, and files
// that cannot be loaded. A load must never change, or create, the file.
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/game/spell_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <sys/stat.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeBytes;
using fixture::writeSampleState;
using test::TempDir;

TEST(LoadState, ReadsEveryFieldOfTheSample)
{
    TempDir dir;
    const std::string path = dir.path("sample.zs1");
    writeSampleState(path);

    const LoadResult result = loadState(path);
    ASSERT_TRUE(result.ok()) << result.error->reason;
    ASSERT_EQ(result.values.fields.size(), fixture::sampleValues().size());
    for (const fixture::SampleValue& sample : fixture::sampleValues())
        EXPECT_EQ(result.values.valueOf(sample.name), sample.value) << sample.name;
    // Values come in load order, so the editor can fill its controls in that order.
    ASSERT_EQ(result.values.fields.size(), loadOrder().size());
    for (std::size_t i = 0; i < loadOrder().size(); ++i)
        EXPECT_EQ(result.values.fields[i].field, loadOrder()[i]);
}

TEST(LoadState, CodesWithoutAnEntryLoadAsTheirRawCode)
{
    // The editor shows these as "Unknown" but must keep the code to write it back.
    const struct {
        const char* name;
        std::uint8_t code;
    } rows[] = {{"char1.spell15", 0}, {"char1.spell16", 8}, {"char2.spell2", 64}, {"char2.spell3", 200},
                {"char2.spell4", 255}};
    TempDir dir;
    const std::string path = dir.path("sample.zs1");
    writeSampleState(path);
    const LoadResult result = loadState(path);
    ASSERT_TRUE(result.ok());
    for (const auto& row : rows) {
        EXPECT_EQ(result.values.valueOf(row.name), row.code) << row.name;
        EXPECT_FALSE(spellIndexForCode(row.code).has_value()) << row.name;
    }
}

struct EncodingCase {
    const char* name;
    const char* field;
    std::vector<std::uint8_t> bytes;
    std::int64_t value;
};

const EncodingCase kEncodingCases[] = {
    {"word_all_ones", "char1.hp_left", {0xFF, 0xFF}, 65535},
    {"word_top_bit_only", "char1.hp_right", {0x00, 0x80}, 32768},
    {"word_low_byte_first", "char1.power", {0x2C, 0x01}, 300},
    {"word_zero", "char2.guard", {0x00, 0x00}, 0},
    {"enemy_hp", "enemy1.hp", {0xE8, 0x03}, 1000},
    {"last_enemy_hp_at_end_of_load", "enemy3.hp", {0x34, 0x12}, 0x1234},
    {"byte_largest", "char1.speed", {0xFF}, 255},
    {"byte_speed_200", "char1.speed", {0xC8}, 200},
    {"gold_minus_one", "gold", {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"gold_most_negative", "gold", {0x00, 0x00, 0x00, 0x80}, -2147483648LL},
    {"gold_largest", "gold", {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647},
    {"gold_max_experience_pattern", "gold", {0x7F, 0x96, 0x98, 0x00}, 9999999},
    {"gold_million", "gold", {0x40, 0x42, 0x0F, 0x00}, 1000000},
    {"spell_last_entry", "char2.spell16", {66}, 66},
};

class LoadEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(LoadEncodingTest, DecodesTheStoredBytes)
{
    const EncodingCase& row = GetParam();
    const Field& field = test::field(row.field);
    std::vector<std::uint8_t> bytes = sampleStateBytes();
    std::copy(row.bytes.begin(), row.bytes.end(), bytes.begin() + field.offset());

    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeBytes(path, bytes);
    const LoadResult result = loadState(path);
    ASSERT_TRUE(result.ok()) << result.error->reason;
    EXPECT_EQ(result.values.valueOf(row.field), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadEncodingTest, testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadState, OpensTheFileOnceReadOnlyAndChangesNothing)
{
    TempDir dir;
    const std::string path = dir.path("sample.zs1");
    writeSampleState(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    test::FileWatch watch(path);

    ASSERT_TRUE(loadState(path).ok());

    const test::FileWatch::Counts seen = watch.take();
    EXPECT_EQ(seen.opens, 1);
    EXPECT_EQ(seen.closedReadOnly, 1);
    EXPECT_EQ(seen.closedAfterWriteOpen, 0) << "the load opened the file for writing";
    EXPECT_EQ(seen.modifications, 0);
    EXPECT_EQ(seen.attributeChanges, 0);
    EXPECT_EQ(readBytes(path), sampleStateBytes());
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(LoadState, ReadsTheFieldsWithOneReadOfTheirSpanAndOneOfTheItemStorage)
{
    // After a look at the first bytes (is it a ZSNES state?), the first read
    // reaches the last kill marker (11188) and the second takes the item
    // storage, so that a caller can tell whether a requested value is
    // already there. What was read is given by game memory address.
    test::MemoryFile file(sampleStateBytes());
    const LoadResult result = loadState(file, "memory");
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(file.reads().size(), 3u);
    EXPECT_EQ(file.reads()[0].offset, 0);
    EXPECT_EQ(file.reads()[0].size, 32u);
    EXPECT_EQ(file.reads()[1].offset, 10710 - 1);
    EXPECT_EQ(file.reads()[1].size, 11188u - 10710u + 1u);
    EXPECT_EQ(file.reads()[2].offset, 22548 - 1);
    EXPECT_EQ(file.reads()[2].size, 23057u - 22548u + 1u);
    EXPECT_EQ(file.writeCount(), 0);
    ASSERT_EQ(result.bytesRead.size(), 2u);
    EXPECT_EQ(result.bytesRead[0].offset, 10710 - 1 - 3091);
    EXPECT_EQ(result.bytesRead[1].offset, 22548 - 1 - 3091);
    EXPECT_EQ(result.bytesRead[1].bytes.size(), 510u);
    EXPECT_EQ(result.format.displayName(), "zsnes");
}

struct LengthCase {
    const char* name;
    std::size_t length;
    bool itemStorage; ///< whether the item storage is read
};

const LengthCase kLengthCases[] = {
    {"ends_among_the_kill_markers", 11170, false},
    {"one_byte_short_of_the_item_storage", 23056, false},
    {"ends_with_the_item_storage", 23057, true},
    {"whole_sample", fixture::kSampleSize, true},
};

class LoadLengthTest : public testing::TestWithParam<LengthCase> {};

// The fields are read in one piece as far as the file reaches; the item
// storage only when the file holds all of it, its last byte included.
TEST_P(LoadLengthTest, ReadsTheItemStorageOnlyWhenTheFileHoldsAllOfIt)
{
    const LengthCase& row = GetParam();
    std::vector<std::uint8_t> bytes = sampleStateBytes();
    bytes.resize(row.length);
    test::MemoryFile file(bytes);
    const LoadResult result = loadState(file, "memory");
    ASSERT_TRUE(result.ok()) << result.error->reason;
    ASSERT_EQ(result.bytesRead.size(), row.itemStorage ? 2u : 1u);
    // What the load read is given in game-memory addresses: the file's positions less 3091.
    EXPECT_EQ(result.bytesRead[0].offset, 10710 - 1 - 3091);
    EXPECT_EQ(result.bytesRead[0].end(), std::min<std::int64_t>(static_cast<std::int64_t>(row.length), 11188) - 3091);
    if (row.itemStorage) {
        EXPECT_EQ(result.bytesRead[1].offset, 22548 - 1 - 3091);
        EXPECT_TRUE(std::ranges::equal(result.bytesRead[1].bytes, std::span(bytes).subspan(22547, 510)));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadLengthTest, testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadState, AcceptsAFileThatEndsWithTheLastLoadedByte)
{
    std::vector<std::uint8_t> bytes = sampleStateBytes();
    bytes.resize(11161);
    TempDir dir;
    const std::string path = dir.path("exact.zs1");
    writeBytes(path, bytes);
    const LoadResult result = loadState(path);
    ASSERT_TRUE(result.ok()) << result.error->reason;
    EXPECT_EQ(result.values.valueOf("enemy3.hp"), 65535);
}

// How a refused load finds the path, and what must still be true of it afterwards.
enum class Target { Missing, MissingFolder, Directory, NamedPipe, Empty, OneByteShort, DanglingLink };

struct RefusalCase {
    const char* name;
    Target target;
    const char* reasonPart; ///< part of the reason the user reads
};

const RefusalCase kRefusalCases[] = {
    {"missing_file", Target::Missing, "No such file"},
    {"missing_folder", Target::MissingFolder, "No such file"},
    {"directory", Target::Directory, "not a regular file"},
    {"named_pipe", Target::NamedPipe, "not a regular file"},
    {"empty_file", Target::Empty, "too short"},
    {"one_byte_short", Target::OneByteShort, "too short"},
    {"dangling_symbolic_link", Target::DanglingLink, "No such file"},
};

class LoadRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(LoadRefusalTest, ReportsPathAndReasonAndLeavesThePathAsItWas)
{
    const RefusalCase& row = GetParam();
    TempDir dir;
    std::string path = dir.path("state.zs1");
    const std::string linkTarget = dir.path("target.zs1");
    std::vector<std::uint8_t> content;
    switch (row.target) {
    case Target::Missing:
        break;
    case Target::MissingFolder:
        path = dir.path("no-such-folder/state.zs1");
        break;
    case Target::Directory:
        fs::create_directory(path);
        break;
    case Target::NamedPipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Target::Empty:
        writeBytes(path, content);
        break;
    case Target::OneByteShort:
        content = sampleStateBytes();
        content.resize(11160);
        writeBytes(path, content);
        break;
    case Target::DanglingLink:
        fs::create_symlink(linkTarget, path);
        break;
    }
    const fs::file_status before = fs::symlink_status(path);

    const LoadResult result = loadState(path);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->path, path);
    EXPECT_NE(result.error->reason.find(row.reasonPart), std::string::npos) << result.error->reason;
    EXPECT_TRUE(result.values.fields.empty());
    EXPECT_EQ(fs::symlink_status(path).type(), before.type());
    if (before.type() == fs::file_type::regular) {
        EXPECT_EQ(readBytes(path), content);
    }
    EXPECT_FALSE(fs::exists(linkTarget)) << "the load created the file a link points to";
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadRefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadState, ReportsAFailedReadAndLoadsNothing)
{
    test::MemoryFile file(sampleStateBytes());
    file.failRead(1);
    const LoadResult result = loadState(file, "/saves/party.zs1");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->path, "/saves/party.zs1");
    EXPECT_EQ(result.error->reason, "injected read failure");
    EXPECT_TRUE(result.values.fields.empty());
}

} // namespace
} // namespace quelmar
