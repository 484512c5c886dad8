// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Standalone bsnes's .bsz archives: the run-length coding at each of its
// limits, a .bst and its archive damaged every way a length or a name can
// be, the slots of an archive of several states, and saves and restores of
// one slot that leave the others' bytes alone. The archives are built from
// the real one in the shared set, with libzip, so that what the core writes
// is read back by the library bsnes's archives are checked with here and by
// a decoder written the way bsnes's own is.
#include "real_states.h"
#include "state/formats/bsnes_bst.h"
#include "state/formats/bsnes_rle.h"
#include "state/formats/load_state.h"
#include "state/formats/state_argument.h"
#include "state/formats/state_decoder.h"
#include "state/store/backup_store.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_state.h"
#include "sample_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

namespace quelmar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;
using test::ZipMember;

constexpr const char* kSample = "bsnes/bsnes115_rom_echo.bsz";
constexpr const char* kSampleBlob = "bsnes/bsnes115_rom_echo.bin";
constexpr std::int64_t kMemoryAt = 0x284;

Bytes lengthOf(std::uint64_t length)
{
    Bytes out;
    for (int byte = 0; byte < 8; ++byte)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * byte)));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes counting(std::size_t count, std::uint8_t first = 0)
{
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

// ---------------------------------------------------------------------------
// The coding: exactly bsnes's bytes for each kind of run, and each edge.

struct CodingRow {
    const char* name;
    Bytes data;
    Bytes coded; ///< after the length; empty: only the round trip is checked
};

const CodingRow kCodingRows[] = {
    {"empty", {}, {}},
    {"one_byte", {7}, {0x00, 7}},
    {"three_alike_are_written_out", {7, 7, 7}, {0x02, 7, 7, 7}},
    {"four_alike_are_a_run", {7, 7, 7, 7}, {0x80, 7}},
    {"longest_run", Bytes(131, 7), {0xFF, 7}},
    {"one_past_the_longest_run", Bytes(132, 7), {0xFF, 7, 0x00, 7}},
    {"longest_literal", counting(128), {}},
    {"one_past_the_longest_literal", counting(129), {}},
    {"literal_then_run", Bytes{1, 2} + Bytes(5, 9), {0x01, 1, 2, 0x81, 9}},
    {"run_then_three_alike", Bytes(4, 9) + Bytes(3, 1), {0x80, 9, 0x02, 1, 1, 1}},
};

class BsnesCoding : public testing::TestWithParam<CodingRow> {};

TEST_P(BsnesCoding, WritesBsnessBytesAndReadsThemBack)
{
    const CodingRow& row = GetParam();
    const Bytes coded = formats::encodeBsnesRle(row.data);
    if (!row.coded.empty() || row.data.empty()) {
        EXPECT_EQ(test::hex(coded), test::hex(lengthOf(row.data.size()) + row.coded));
    }
    const formats::RleDecoded decoded = formats::decodeBsnesRle(coded, 1000);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.data, row.data);
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesCoding, testing::ValuesIn(kCodingRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct CodedLimitRow {
    const char* name;
    Bytes coded;
    const char* refusal; ///< nullptr: accepted
};

const CodedLimitRow kCodedLimitRows[] = {
    {"length_at_the_limit", lengthOf(100) + Bytes{0xE0, 1}, nullptr},
    {"length_one_past_the_limit", lengthOf(101) + Bytes{0xE1, 1}, "more than any save state"},
    {"run_ends_at_the_length", lengthOf(4) + Bytes{0x80, 1}, nullptr},
    {"run_one_past_the_length", lengthOf(3) + Bytes{0x80, 1}, "reaches past the length"},
    {"literal_ends_at_the_length", lengthOf(2) + Bytes{0x01, 1, 2}, nullptr},
    {"literal_one_past_the_length", lengthOf(1) + Bytes{0x01, 1, 2}, "reaches past the length"},
    {"nothing_left_over", lengthOf(4) + Bytes{0x80, 1}, nullptr},
    {"one_byte_left_over", lengthOf(4) + Bytes{0x80, 1, 0}, "1 bytes left over"},
    {"literal_cut_short", lengthOf(3) + Bytes{0x02, 1, 2}, "ends inside a run"},
    {"run_without_its_byte", lengthOf(4) + Bytes{0x80}, "ends inside a run"},
    {"runs_end_before_the_length", lengthOf(5) + Bytes{0x80, 1}, "ends before the data"},
    {"length_cut_short", Bytes(7, 0), "cut short inside its length"},
    {"length_of_nothing", lengthOf(0), nullptr},
};

class BsnesCodingLimits : public testing::TestWithParam<CodedLimitRow> {};

TEST_P(BsnesCodingLimits, AreKeptExactly)
{
    const CodedLimitRow& row = GetParam();
    const formats::RleDecoded decoded = formats::decodeBsnesRle(row.coded, 100);
    if (!row.refusal) {
        EXPECT_TRUE(decoded.ok()) << decoded.refusal;
        return;
    }
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.data.empty());
    EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesCodingLimits, testing::ValuesIn(kCodedLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The real archive.

Bytes sampleOrEmpty()
{
    return test::sharedState(kSample);
}

Bytes sampleMember()
{
    return test::unzipped(sampleOrEmpty()).front().bytes;
}

#define SKIP_WITHOUT_SAMPLE()                                                                                          \
    if (sampleOrEmpty().empty())                                                                                       \
    GTEST_SKIP() << "the shared states are not beside the project"

std::uint32_t le32At(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte)
        bytes[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

TEST(BsnesArchive, TheRealOneHoldsTheBlobAndCodesBackToItsOwnBytes)
{
    SKIP_WITHOUT_SAMPLE();
    const Bytes archive = sampleOrEmpty();
    const DecodeResult decoded = decodeState(archive);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->format.displayName(), "bsnes (bsz)");
    EXPECT_EQ(decoded.state->slot, "Quick/Slot 1");
    EXPECT_EQ(decoded.state->memoryOffset, kMemoryAt);
    EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
    EXPECT_EQ(decoded.state->memory()[0x200], 0x11);
    EXPECT_EQ(decoded.state->memory()[0x201], 0x61);
    // The blob is the one the libretro core serialized from the same ROM.
    const Bytes blob = test::sharedState(kSampleBlob);
    EXPECT_EQ(decoded.state->bytes.size(), blob.size());
    // Coded again, it is the member bsnes wrote, byte for byte: the coding
    // makes the same choices as bsnes's.
    const Bytes member = sampleMember();
    EXPECT_TRUE(formats::encodeBst(decoded.state->bytes, decoded.state->bstPreview) == member);
    // Written unchanged, the archive still holds the same member.
    const std::vector<ZipMember> again = test::unzipped(encodeState(*decoded.state));
    ASSERT_EQ(again.size(), 1U);
    EXPECT_EQ(again.front().name, "Quick/Slot 1.bst");
    EXPECT_TRUE(again.front().bytes == member);
}

TEST(BsnesArchive, ASaveChangesOnlyTheEditedBytesOfTheBlob)
{
    SKIP_WITHOUT_SAMPLE();
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("char2.power", "54321"), test::edit("gold", "-5")};
    request.fillItemStorage = true;
    test::expectASaveChangesOnlyTheEdits(sampleOrEmpty(), kMemoryAt, request, "bsnes (bsz)");
}

// ---------------------------------------------------------------------------
// Damage to a member or the archive: refused by a load and a save, nothing written.

Bytes withMember(const Bytes& member, bool deflated = false)
{
    return test::zipped({{"Quick/Slot 1.bst", member, deflated}});
}

Bytes blobWithVersion(std::string_view version)
{
    Bytes member = sampleMember();
    formats::BstDecoded bst = formats::decodeBst(member, kMaxDecodedSize);
    std::copy(version.begin(), version.end(), bst.state->blob.begin() + 8);
    return formats::encodeBst(bst.state->blob, bst.state->preview);
}

// Two members, the second renamed in place to the first's name.
Bytes duplicateNames()
{
    Bytes archive = test::zipped({{"Quick/Slot 1.bst", sampleMember()}, {"Quick/Slot 2.bst", sampleMember()}});
    const std::string from = "Slot 2.bst";
    const std::string to = "Slot 1.bst";
    for (auto at = std::search(archive.begin(), archive.end(), from.begin(), from.end()); at != archive.end();
         at = std::search(at, archive.end(), from.begin(), from.end()))
        std::copy(to.begin(), to.end(), at);
    return archive;
}

struct DamageRow {
    const char* name;
    std::function<Bytes()> make;
    const char* refusal; ///< part of the reason; nullptr: accepted
};

const DamageRow kDamageRows[] = {
    {"stored_member", [] { return withMember(sampleMember()); }, nullptr},
    {"deflated_member", [] { return withMember(sampleMember(), true); }, nullptr},
    {"member_one_byte_short",
     [] {
         Bytes member = sampleMember();
         member.pop_back();
         return withMember(member);
     },
     "but 70615 follow it"},
    {"state_length_one_more",
     [] {
         Bytes member = sampleMember();
         putLe32(member, 4, le32At(member, 4) + 1);
         return withMember(member);
     },
     "as 69178 and 1439 bytes"},
    {"state_length_one_less",
     [] {
         Bytes member = sampleMember();
         putLe32(member, 4, le32At(member, 4) - 1);
         return withMember(member);
     },
     "as 69176 and 1439 bytes"},
    {"preview_length_one_more",
     [] {
         Bytes member = sampleMember();
         putLe32(member, 8, le32At(member, 8) + 1);
         return withMember(member);
     },
     "as 69177 and 1440 bytes"},
    {"coded_state_with_a_byte_left_over",
     [] {
         Bytes member = sampleMember();
         putLe32(member, 4, le32At(member, 4) + 1);
         putLe32(member, 8, le32At(member, 8) - 1);
         return withMember(member);
     },
     "1 bytes left over"},
    {"header_cut_short", [] { return withMember(Bytes{0x00, 0x00, 0x22, 0x5A, 0, 0}); }, "cut short inside its header"},
    {"wrong_signature",
     [] {
         Bytes member = sampleMember();
         member[2] ^= 0x01;
         return withMember(member);
     },
     "does not begin with a .bst's signature"},
    {"blob_of_another_version", [] { return withMember(blobWithVersion("116.0")); }, "serializer version 116.0"},
    {"deflated_member_that_is_no_bst",
     [] {
         std::mt19937 random(5);
         Bytes noise(70000);
         std::ranges::generate(noise, [&] { return static_cast<std::uint8_t>(random()); });
         return withMember(noise, true);
     },
     "does not begin with a .bst's signature"},
    {"member_of_another_name",
     [] { return test::zipped({{"Quick/Slot 1.bst", sampleMember()}, {"notes.txt", Bytes{'h', 'i'}}}); },
     "a zip archive, which this editor cannot edit: it holds \"notes.txt\""},
    {"folder_member", [] { return test::zipped({{"Quick/", {}}, {"Quick/Slot 1.bst", sampleMember()}}); },
     "a zip archive, which this editor cannot edit"},
    {"duplicate_names", duplicateNames, "a zip archive, which this editor cannot edit"},
    {"archive_cut_short",
     [] {
         Bytes archive = withMember(sampleMember());
         archive.pop_back();
         return archive;
     },
     "a zip archive, which this editor cannot edit"},
    {"member_data_damaged",
     [] {
         Bytes archive = withMember(sampleMember());
         archive[1000] ^= 0xFF; // inside the stored member: its checksum no longer matches
         return archive;
     },
     "cannot be read"},
    // The end record alone (libzip writes no file for an empty archive).
    {"no_member", [] { return Bytes{'P', 'K', 5, 6} + Bytes(18, 0); }, "holds no state"},
};

class BsnesArchiveDamage : public testing::TestWithParam<DamageRow> {};

TEST_P(BsnesArchiveDamage, IsRefusedWithNothingWritten)
{
    SKIP_WITHOUT_SAMPLE();
    const DamageRow& row = GetParam();
    const Bytes bytes = row.make();
    TempDir dir;
    const std::string path = dir.path("game.bsz");
    fixture::writeBytes(path, bytes);

    const LoadResult loaded = loadState(path);
    SaveRequest request;
    request.edits = {test::edit("char1.level", "42")};
    const SaveResult saved = saveState(path, request);
    if (!row.refusal) {
        EXPECT_TRUE(loaded.ok()) << loaded.error->reason;
        EXPECT_TRUE(saved.ok()) << saved.error->reason;
        EXPECT_EQ(loadState(path).values.valueOf("char1.level"), 42);
        return;
    }
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error->reason.find(row.refusal), std::string::npos) << loaded.error->reason;
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_NE(saved.error->reason.find(row.refusal), std::string::npos) << saved.error->reason;
    EXPECT_NE(saved.error->reason.find("nothing was written"), std::string::npos) << saved.error->reason;
    EXPECT_TRUE(fixture::readBytes(path) == bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesArchiveDamage, testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Slots.

// The real state as slot 1, and as "Managed/Boss" with 0x99 at $1DC3.
Bytes twoStates()
{
    const Bytes member = sampleMember();
    formats::BstDecoded bst = formats::decodeBst(member, kMaxDecodedSize);
    bst.state->blob[kMemoryAt + 0x1DC3] = 0x99;
    return test::zipped({{"Quick/Slot 1.bst", member}, {"Managed/Boss.bst", formats::encodeBst(bst.state->blob, bst.state->preview)}});
}

struct SlotRow {
    const char* name;
    const char* slot;
    int byteAt1DC3;      ///< -1: refused
    const char* refusal; ///< part of the reason
};

const SlotRow kSlotRows[] = {
    {"none_of_two", "", -1, "of 2 states (\"Quick/Slot 1\", \"Managed/Boss\"); name one after the file name and a colon, "
                            "as in FILE.bsz:1"},
    {"number", "1", 0x11, ""},
    {"number_with_a_leading_zero", "01", 0x11, ""},
    {"quick_slot_by_name", "Quick/Slot 1", 0x11, ""},
    {"managed", "Managed/Boss", 0x99, ""},
    {"managed_with_its_ending", "Managed/Boss.bst", 0x99, ""},
    {"missing_number", "2", -1, "without a state \"Quick/Slot 2\"; it holds \"Quick/Slot 1\", \"Managed/Boss\""},
    {"missing_name", "Quick/Undo", -1, "without a state \"Quick/Undo\""},
};

class BsnesArchiveSlots : public testing::TestWithParam<SlotRow> {};

TEST_P(BsnesArchiveSlots, ChooseOneState)
{
    SKIP_WITHOUT_SAMPLE();
    const SlotRow& row = GetParam();
    const DecodeResult decoded = decodeState(twoStates(), row.slot);
    if (row.byteAt1DC3 < 0) {
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->memory()[0x1DC3], row.byteAt1DC3);
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesArchiveSlots, testing::ValuesIn(kSlotRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArgumentRow {
    const char* name;
    const char* argument; ///< under the test's folder, which holds "game.bsz" and "odd:name.bsz"
    const char* path;
    const char* slot;
};

const ArgumentRow kArgumentRows[] = {
    {"file_alone", "game.bsz", "game.bsz", ""},
    {"number", "game.bsz:1", "game.bsz", "1"},
    {"member_name", "game.bsz:Managed/Boss", "game.bsz", "Managed/Boss"},
    // Split at the first colon after a file, so that a slot may hold one.
    {"slot_with_a_colon", "game.bsz:Managed/a:b", "game.bsz", "Managed/a:b"},
    // A file's own colon is no slot.
    {"file_with_a_colon", "odd:name.bsz", "odd:name.bsz", ""},
    {"file_with_a_colon_and_a_slot", "odd:name.bsz:2", "odd:name.bsz", "2"},
    // Nothing to split off: the command says the file is missing.
    {"missing_file", "gone.bsz:1", "gone.bsz:1", ""},
    {"empty_slot", "game.bsz:", "game.bsz:", ""},
};

class StateArguments : public testing::TestWithParam<ArgumentRow> {};

TEST_P(StateArguments, SplitIntoFileAndSlot)
{
    const ArgumentRow& row = GetParam();
    const TempDir folder;
    for (const char* name : {"game.bsz", "odd:name.bsz"})
        fixture::writeBytes(folder.path(name), Bytes{'P', 'K'});
    const StateArgument split = splitStateArgument(folder.path(row.argument));
    EXPECT_EQ(split.path, folder.path(row.path));
    EXPECT_EQ(split.slot, row.slot);
    EXPECT_EQ(joinedArgument(split), folder.path(row.argument));
}

INSTANTIATE_TEST_SUITE_P(Rows, StateArguments, testing::ValuesIn(kArgumentRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BsnesArchiveSlots, ASlotOfAFileOfOneStateIsRefused)
{
    const Bytes blob = test::sharedState(kSampleBlob);
    if (blob.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    ASSERT_TRUE(decodeState(blob).ok());
    const DecodeResult decoded = decodeState(blob, "1");
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.refusal.find("the file holds one state"), std::string::npos) << decoded.refusal;
    const DecodeResult zsnes = decodeState(fixture::sampleStateBytes(), "1");
    EXPECT_FALSE(zsnes.ok());
}

TEST(BsnesArchiveSlots, AreListedWithTheirShortNames)
{
    SKIP_WITHOUT_SAMPLE();
    TempDir dir;
    const std::string archive = dir.path("game.bsz");
    fixture::writeBytes(archive, twoStates());
    const SlotsResult listed = listStateSlots(archive);
    ASSERT_TRUE(listed.ok()) << listed.error->reason;
    ASSERT_EQ(listed.entries.size(), 2U);
    EXPECT_EQ(listed.entries[0].name, "Quick/Slot 1");
    EXPECT_EQ(listed.entries[0].shortName, "1");
    EXPECT_EQ(listed.entries[1].name, "Managed/Boss");
    EXPECT_EQ(listed.entries[1].shortName, "Managed/Boss");
    EXPECT_GT(listed.entries[0].modified, 0);

    const std::string plain = dir.path("plain.state");
    fixture::writeBytes(plain, fixture::sampleStateBytes());
    const SlotsResult none = listStateSlots(plain);
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.entries.empty());

    const std::string damaged = dir.path("damaged.bsz");
    Bytes bytes = twoStates();
    bytes.resize(bytes.size() / 2);
    fixture::writeBytes(damaged, bytes);
    EXPECT_FALSE(listStateSlots(damaged).ok());
    EXPECT_FALSE(listStateSlots(dir.path("missing.bsz")).ok());
}

// A save into one slot writes that member anew, as bsnes codes it, with
// the same preview, and keeps the other member byte for byte and in its place.
TEST(BsnesArchiveSlots, ASaveRewritesOnlyItsSlot)
{
    SKIP_WITHOUT_SAMPLE();
    TempDir dir;
    const std::string path = dir.path("game.bsz");
    const Bytes before = twoStates();
    fixture::writeBytes(path, before);
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    SaveOptions options;
    options.slot = "Managed/Boss";
    const SaveResult saved = saveState(path, request, options);
    ASSERT_TRUE(saved.ok()) << (saved.error ? saved.error->reason : "refused");
    EXPECT_TRUE(saved.changedBytes);

    const std::vector<ZipMember> was = test::unzipped(before);
    const std::vector<ZipMember> now = test::unzipped(fixture::readBytes(path));
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(now[0].name, "Quick/Slot 1.bst");
    EXPECT_TRUE(now[0].bytes == was[0].bytes);
    EXPECT_EQ(now[1].name, "Managed/Boss.bst");
    EXPECT_FALSE(now[1].deflated);
    // The same header layout and preview; the blob differs only where the edit wrote.
    const Bytes& member = now[1].bytes;
    EXPECT_EQ(le32At(member, 0), le32At(was[1].bytes, 0));
    EXPECT_EQ(le32At(member, 8), le32At(was[1].bytes, 8));
    const std::size_t previewLength = le32At(member, 8);
    EXPECT_TRUE(std::equal(member.end() - static_cast<std::ptrdiff_t>(previewLength), member.end(),
                           was[1].bytes.end() - static_cast<std::ptrdiff_t>(previewLength)));
    EXPECT_EQ(test::changesBesidesTheEdits(test::bstBlobAsBsnesReadsIt(was[1].bytes),
                                           test::bstBlobAsBsnesReadsIt(member), kMemoryAt, request),
              std::vector<std::int64_t>{});
    EXPECT_EQ(loadState(path, kDefaultLockWait, "Managed/Boss").values.valueOf("char1.level"), 77);
    EXPECT_NE(loadState(path, kDefaultLockWait, "1").values.valueOf("char1.level"), 77);

    // unzip, where it is installed, finds every member's checksum right.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        const std::string command = "unzip -tq '" + path + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST(BsnesArchiveSlots, ASaveWithoutASlotIntoAnArchiveOfTwoIsRefused)
{
    SKIP_WITHOUT_SAMPLE();
    TempDir dir;
    const std::string path = dir.path("game.bsz");
    fixture::writeBytes(path, twoStates());
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    const SaveResult saved = saveState(path, request);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_NE(saved.error->reason.find("of 2 states"), std::string::npos) << saved.error->reason;
    EXPECT_TRUE(fixture::readBytes(path) == twoStates());
}

// A restore of one slot puts back that member as the backup has it and
// leaves the states saved since, in other slots, as they are now.
TEST(BsnesArchiveSlots, ARestoreOfOneSlotKeepsTheOthersAsTheyAreNow)
{
    SKIP_WITHOUT_SAMPLE();
    TempDir dir;
    const std::string path = dir.path("game.bsz");
    fixture::writeBytes(path, twoStates());
    BackupStore store(dir.path("backups"));
    SaveOptions options;
    options.backups = &store;
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    options.slot = "1";
    ASSERT_TRUE(saveState(path, request, options).ok());
    request.edits = {test::edit("char1.level", "66")};
    options.slot = "Managed/Boss";
    ASSERT_TRUE(saveState(path, request, options).ok());
    const BackupListing listing = store.list(path);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.entries.size(), 2U);
    const BackupEntry& first = listing.entries.back(); // before either save

    const SaveResult restored = restoreState(path, store, first, kDefaultLockWait, "1");
    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    EXPECT_TRUE(restored.changedBytes);
    const std::vector<ZipMember> original = test::unzipped(twoStates());
    const std::vector<ZipMember> now = test::unzipped(fixture::readBytes(path));
    ASSERT_EQ(now.size(), 2U);
    EXPECT_TRUE(now[0].bytes == original[0].bytes);
    EXPECT_EQ(loadState(path, kDefaultLockWait, "Managed/Boss").values.valueOf("char1.level"), 66);

    // Once more: the slot holds the backup's state already, nothing is written.
    const SaveResult again = restoreState(path, store, first, kDefaultLockWait, "1");
    ASSERT_TRUE(again.ok()) << again.error->reason;
    EXPECT_FALSE(again.changedBytes);
    // A slot the backup does not hold is refused.
    const SaveResult missing = restoreState(path, store, first, kDefaultLockWait, "Quick/Undo");
    ASSERT_TRUE(missing.error.has_value());
    EXPECT_NE(missing.error->reason.find("nothing was written"), std::string::npos) << missing.error->reason;
}

// A slot the archive no longer holds (bsnes deleted a managed state since)
// is put back as a member of its own, beside the others as they are now.
TEST(BsnesArchiveSlots, ARestoreOfASlotTheArchiveLacksAddsIt)
{
    SKIP_WITHOUT_SAMPLE();
    TempDir dir;
    const std::string path = dir.path("game.bsz");
    fixture::writeBytes(path, twoStates());
    BackupStore store(dir.path("backups"));
    SaveOptions options;
    options.backups = &store;
    options.slot = "1";
    SaveRequest request;
    request.edits = {test::edit("char1.level", "77")};
    ASSERT_TRUE(saveState(path, request, options).ok());
    const BackupListing listing = store.list(path);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.entries.size(), 1U);
    // The archive now holds slot 1 alone, as edited.
    const Bytes edited = fixture::readBytes(path);
    const std::vector<ZipMember> editedMembers = test::unzipped(edited);
    fixture::writeBytes(path, test::zipped({editedMembers[0]}));

    const SaveResult restored = restoreState(path, store, listing.entries.front(), kDefaultLockWait, "Managed/Boss");
    ASSERT_TRUE(restored.ok()) << restored.error->reason;
    const std::vector<ZipMember> now = test::unzipped(fixture::readBytes(path));
    ASSERT_EQ(now.size(), 2U);
    EXPECT_TRUE(now[0].bytes == editedMembers[0].bytes);
    EXPECT_EQ(now[1].name, "Managed/Boss.bst");
    EXPECT_TRUE(now[1].bytes == test::unzipped(twoStates())[1].bytes);
    EXPECT_EQ(loadState(path, kDefaultLockWait, "1").values.valueOf("char1.level"), 77);
}

} // namespace
} // namespace quelmar
