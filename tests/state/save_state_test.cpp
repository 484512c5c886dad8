// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving, byte for byte: what each text and request stores, what is refused,
// and which files a save will not touch. Every case compares the whole file,
// so a stray write anywhere fails it.
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"
#include "state/game/spell_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using fixture::readBytes;
using fixture::sampleStateBytes;
using fixture::writeBytes;
using fixture::writeSampleState;
using test::TempDir;

struct Edit {
    const char* field;
    std::string text;
    std::optional<std::uint8_t> keptCode{};
};

struct Requests {
    std::array<bool, 2> maxExperience{};
    std::array<bool, 3> kill{};
    bool fillItems = false;
};

SaveRequest makeRequest(const std::vector<Edit>& edits, const Requests& requests)
{
    SaveRequest request;
    for (const Edit& each : edits)
        request.edits.push_back({&test::field(each.field), each.text, each.keptCode});
    request.maxExperience = requests.maxExperience;
    request.killEnemy = requests.kill;
    request.fillItemStorage = requests.fillItems;
    return request;
}

struct ByteRun {
    int position; ///< 1-based
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> filledItemStorage()
{
    std::vector<std::uint8_t> bytes;
    for (int code = 1; code <= 255; ++code) {
        bytes.push_back(static_cast<std::uint8_t>(code));
        bytes.push_back(0x63);
    }
    return bytes;
}

struct SaveCase {
    const char* name;
    std::vector<Edit> edits;
    Requests requests;
    std::vector<ByteRun> expected; ///< every byte that may differ from the sample afterwards
};

std::vector<SaveCase> saveCases()
{
    return {
        {"hp_256", {{"char1.hp_left", "256"}}, {}, {{10712, {0x00, 0x01}}}},
        {"hp_largest", {{"char1.hp_left", "65535"}}, {}, {{10712, {0xFF, 0xFF}}}},
        {"hp_empty", {{"char1.hp_left", ""}}, {}, {{10712, {0x00, 0x00}}}},
        {"hp_trailing_letters", {{"char1.hp_left", "12abc"}}, {}, {{10712, {0x0C, 0x00}}}},
        {"hp_letters_only", {{"char1.hp_left", "abc"}}, {}, {{10712, {0x00, 0x00}}}},
        {"hp_half_to_even_down", {{"char1.hp_left", "2.5"}}, {}, {{10712, {0x02, 0x00}}}},
        {"hp_half_to_even_up", {{"char1.hp_left", "3.5"}}, {}, {{10712, {0x04, 0x00}}}},
        {"hp_exponent", {{"char1.hp_left", "1e3"}}, {}, {{10712, {0xE8, 0x03}}}},
        {"hp_just_below_limit_rounds_down", {{"char1.hp_left", "65535.4"}}, {}, {{10712, {0xFF, 0xFF}}}},
        {"hp_negative_fraction_rounds_to_zero", {{"char1.hp_left", "-0.4"}}, {}, {{10712, {0x00, 0x00}}}},
        {"hp_blanks_around", {{"char1.hp_left", " 7 "}}, {}, {{10712, {0x07, 0x00}}}},
        {"gold", {{"gold", "123456"}}, {}, {{10732, {0x40, 0xE2, 0x01, 0x00}}}},
        {"gold_negative", {{"gold", "-5"}}, {}, {{10732, {0xFB, 0xFF, 0xFF, 0xFF}}}},
        {"gold_empty", {{"gold", ""}}, {}, {{10732, {0x00, 0x00, 0x00, 0x00}}}},
        {"gold_largest", {{"gold", "2147483647"}}, {}, {{10732, {0xFF, 0xFF, 0xFF, 0x7F}}}},
        {"gold_most_negative", {{"gold", "-2147483648"}}, {}, {{10732, {0x00, 0x00, 0x00, 0x80}}}},
        {"gold_trailing_letters", {{"gold", "12abc"}}, {}, {{10732, {0x0C, 0x00, 0x00, 0x00}}}},
        {"level", {{"char1.level", "99"}}, {}, {{10710, {0x63}}}},
        {"level_largest", {{"char1.level", "255"}}, {}, {{10710, {0xFF}}}},
        {"level_zero", {{"char1.level", "0"}}, {}, {{10710, {0x00}}}},
        {"level_half_to_even", {{"char1.level", "254.5"}}, {}, {{10710, {0xFE}}}},
        {"level_blanks_around", {{"char1.level", " 7\t"}}, {}, {{10710, {0x07}}}},
        {"magic_and_speed", {{"char1.magic", "1e2"}, {"char1.speed", "3"}}, {}, {{10722, {0x64, 0x03}}}},
        {"character_two_bytes",
         {{"char2.level", "5"}, {"char2.magic", "6"}, {"char2.speed", "7"}},
         {},
         {{10806, {0x05}}, {10818, {0x06, 0x07}}}},
        {"spell_entry_two_digits", {{"char1.spell1", "12-F Bird"}}, {}, {{10740, {12}}}},
        {"spell_entry_one_digit", {{"char1.spell2", "5-Laser 1"}}, {}, {{10741, {5}}}},
        {"spell_typed_three_digits", {{"char1.spell3", "123"}}, {}, {{10742, {123}}}},
        {"spell_name_alone", {{"char1.spell4", "Heal 1"}}, {}, {{10743, {24}}}},
        {"spell_character_two_last_slot", {{"char2.spell16", "1-Fire 1"}}, {}, {{10851, {1}}}},
        {"spell_unknown_keeps_its_code", {{"char1.spell1", "Unknown", 200}}, {}, {{10740, {200}}}},
        {"spell_unknown_keeps_code_zero", {{"char1.spell2", "Unknown", 0}}, {}, {{10741, {0}}}},
        {"spell_chosen_entry_replaces_kept_code", {{"char1.spell1", "66-Hail", 200}}, {}, {{10740, {66}}}},
        {"experience_then_gold",
         {{"gold", "123456"}},
         {.maxExperience = {true, false}},
         {{10729, {0x7F, 0x96, 0x98, 0x40, 0xE2, 0x01, 0x00}}}},
        {"experience_character_one_only", {}, {.maxExperience = {true, false}}, {{10729, {0x7F, 0x96, 0x98}}}},
        {"experience_character_two_only", {}, {.maxExperience = {false, true}}, {{10825, {0x7F, 0x96, 0x98}}}},
        {"kill_enemy_two_only", {}, {.kill = {false, true, false}}, {{11059, {0x40, 0x00}}}},
        {"kill_every_enemy",
         {},
         {.kill = {true, true, true}},
         {{10931, {0x40, 0x00}}, {11059, {0x40, 0x00}}, {11187, {0x40, 0x00}}}},
        {"item_storage", {}, {.fillItems = true}, {{22548, filledItemStorage()}}},
        {"character_words_at_their_own_positions",
         {{"char1.hp_left", "1"},
          {"char1.hp_right", "2"},
          {"char1.mp_left", "3"},
          {"char1.mp_right", "4"},
          {"char1.power", "5"},
          {"char1.guard", "6"},
          {"char2.hp_left", "11"},
          {"char2.hp_right", "12"},
          {"char2.mp_left", "13"},
          {"char2.mp_right", "14"},
          {"char2.power", "15"},
          {"char2.guard", "16"}},
         {},
         {{10712, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}},
          {10736, {6, 0}},
          {10808, {11, 0, 12, 0, 13, 0, 14, 0, 15, 0}},
          {10832, {16, 0}}}},
        {"enemy_hp",
         {{"enemy1.hp", "1000"}, {"enemy2.hp", "2"}, {"enemy3.hp", "258"}},
         {},
         {{10904, {0xE8, 0x03}}, {11032, {0x02, 0x00}}, {11160, {0x02, 0x01}}}},
        {"nothing_requested", {}, {}, {}},
    };
}

class SaveBytesTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveBytesTest, StoresExactlyTheseBytes)
{
    const SaveCase& row = GetParam();
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeSampleState(path);

    const SaveResult result = saveState(path, makeRequest(row.edits, row.requests));

    ASSERT_TRUE(result.refusals.empty()) << result.refusals.front();
    ASSERT_FALSE(result.error.has_value()) << result.error->reason;
    std::vector<std::uint8_t> expected = sampleStateBytes();
    for (const ByteRun& run : row.expected)
        std::copy(run.bytes.begin(), run.bytes.end(), expected.begin() + (run.position - 1));
    const std::vector<std::uint8_t> actual = readBytes(path);
    ASSERT_EQ(actual.size(), expected.size());
    for (const int position : test::differingPositions(actual, expected))
        ADD_FAILURE() << "position " << position << " holds "
                      << test::hex(std::span(actual).subspan(static_cast<std::size_t>(position - 1), 1))
                      << ", expected "
                      << test::hex(std::span(expected).subspan(static_cast<std::size_t>(position - 1), 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveBytesTest, testing::ValuesIn(saveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
    const char* label;
    const char* part; ///< what the message must also say
};

struct RefusalCase {
    const char* name;
    std::vector<Edit> edits;
    std::vector<Refusal> refusals; ///< in the order of the edits
};

const RefusalCase kRefusalCases[] = {
    {"level_empty", {{"char1.level", ""}}, {{"Character 1 - Level", "empty"}}},
    {"level_blanks_only", {{"char1.level", "   "}}, {{"Character 1 - Level", "empty"}}},
    {"level_letters", {{"char1.level", "abc"}}, {{"Character 1 - Level", "\"abc\""}}},
    {"level_trailing_letters", {{"char1.level", "12abc"}}, {{"Character 1 - Level", "\"12abc\""}}},
    {"level_hexadecimal", {{"char1.level", "0x10"}}, {{"Character 1 - Level", "\"0x10\""}}},
    {"level_negative", {{"char1.level", "-1"}}, {{"Character 1 - Level", "\"-1\" is below 0"}}},
    {"level_too_large", {{"char1.level", "256"}}, {{"Character 1 - Level", "\"256\" is above 255"}}},
    {"level_half_rounds_above", {{"char1.level", "255.5"}}, {{"Character 1 - Level", "is above 255"}}},
    {"magic_infinite", {{"char2.magic", "1e400"}}, {{"Character 2 - Magic", "is above 255"}}},
    {"speed_comma", {{"char1.speed", "1,5"}}, {{"Character 1 - Speed", "\"1,5\""}}},
    {"hp_negative", {{"char1.hp_left", "-1"}}, {{"Character 1 - HP (left)", "\"-1\" is below 0"}}},
    {"hp_half_rounds_above", {{"char1.hp_right", "65535.5"}}, {{"Character 1 - HP (right)", "is above 65535"}}},
    {"hp_infinite", {{"enemy2.hp", "1e400"}}, {{"Battle - Enemy #2 HP", "is above 65535"}}},
    {"gold_too_large", {{"gold", "2147483648"}}, {{"Battle - Gold Pieces", "is above 2147483647"}}},
    {"gold_half_rounds_above", {{"gold", "2147483647.5"}}, {{"Battle - Gold Pieces", "is above 2147483647"}}},
    {"gold_too_small", {{"gold", "-2147483649"}}, {{"Battle - Gold Pieces", "is below -2147483648"}}},
    {"gold_negative_infinite", {{"gold", "-1e400"}}, {{"Battle - Gold Pieces", "is below -2147483648"}}},
    {"spell_negative", {{"char1.spell1", "-5"}}, {{"Character 1 - Spell slot 1", "is below 0"}}},
    {"spell_empty", {{"char1.spell4", ""}}, {{"Character 1 - Spell slot 4", "is empty"}}},
    {"spell_letters", {{"char1.spell4", "abc"}}, {{"Character 1 - Spell slot 4", "\"abc\" is neither"}}},
    {"every_offender_listed",
     {{"char1.level", ""},
      {"char1.hp_left", "300"},
      {"char2.power", "70000"},
      {"gold", "1e10"},
      {"char2.spell16", "-1"}},
     {{"Character 1 - Level", "empty"},
      {"Character 2 - Power", "\"70000\" is above 65535"},
      {"Battle - Gold Pieces", "\"1e10\" is above"},
      {"Character 2 - Spell slot 16", "-1"}}},
};

class SaveRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SaveRefusalTest, NamesEveryOffenderAndDoesNotOpenTheFile)
{
    const RefusalCase& row = GetParam();
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeSampleState(path);
    test::FileWatch watch(path);

    // The constants are requested too: a refusal must hold them back as well.
    const SaveResult result =
        saveState(path, makeRequest(row.edits, {.maxExperience = {true, true}, .kill = {true, true, true},
                                                .fillItems = true}));

    EXPECT_FALSE(result.error.has_value());
    ASSERT_EQ(result.refusals.size(), row.refusals.size());
    for (std::size_t i = 0; i < row.refusals.size(); ++i) {
        const std::string& message = result.refusals[i];
        EXPECT_EQ(message.rfind(std::string(row.refusals[i].label) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(row.refusals[i].part), std::string::npos) << message;
    }
    EXPECT_EQ(watch.take().opens, 0);
    EXPECT_EQ(readBytes(path), sampleStateBytes());
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveRefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveState, RefusalMessageReadsAsOneSentence)
{
    const SavePlan plan = planSave(makeRequest({{"char2.power", "70000"}}, {}));
    ASSERT_EQ(plan.refusals.size(), 1u);
    EXPECT_EQ(plan.refusals[0], "Character 2 - Power: \"70000\" is above 65535");
    EXPECT_TRUE(plan.writes.empty());
}

// What the editor asks about before a save: a text the forgiving rule still
// stores, though it does not say plainly which number that is.
struct TypedNumberCase {
    const char* name;
    const char* field;
    const char* text;
    std::optional<std::int64_t> stored; ///< nothing when refused
    bool plain;
};

const TypedNumberCase kTypedNumberCases[] = {
    {"plain_word", "char1.hp_left", "1234", 1234, true},
    {"leading_zeros", "char1.hp_left", "007", 7, true},
    {"plus_sign", "char1.hp_left", "+7", 7, true},
    {"letters", "char1.hp_left", "abc", 0, false},
    {"trailing_letters", "char1.hp_right", "12abc", 12, false},
    {"fraction_rounds_to_even", "char1.mp_left", "2.5", 2, false},
    {"empty_word", "char2.guard", "", 0, false},
    {"blank_before_number", "char2.guard", " 12", 12, false},
    {"exponent", "enemy1.hp", "1e3", 1000, false},
    {"word_above_range", "enemy1.hp", "65536", std::nullopt, false},
    {"byte_fraction", "char1.level", "2.5", 2, false},
    {"byte_with_letters_refused", "char1.level", "12abc", std::nullopt, false},
    {"byte_plain", "char1.level", "255", 255, true},
    {"gold_negative_plain", "gold", "-5", -5, true},
    {"gold_lowest", "gold", "-2147483648", -2147483648LL, true},
    {"gold_emptied", "gold", "", 0, false},
    {"gold_beyond_32_bits", "gold", "99999999999", std::nullopt, false},
    {"spell_slot_is_no_typed_number", "char1.spell1", "24", std::nullopt, false},
};

class TypedNumberTest : public testing::TestWithParam<TypedNumberCase> {};

TEST_P(TypedNumberTest, TellsWhatIsStoredAndWhetherTheTextSaysSo)
{
    const TypedNumberCase& row = GetParam();
    const FieldEdit typed = test::edit(row.field, row.text);
    EXPECT_EQ(storedNumber(typed), row.stored);
    if (row.stored) {
        EXPECT_EQ(isPlainNumberText(typed), row.plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TypedNumberTest, testing::ValuesIn(kTypedNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveState, FieldsThatCannotBeTypedAreRefused)
{
    for (const char* name : {"char1.max_exp", "enemy1.kill", "item_storage"}) {
        const ConvertedField converted = convertFieldText(test::edit(name, "1"));
        EXPECT_FALSE(converted.ok()) << name;
        EXPECT_TRUE(converted.bytes.empty()) << name;
    }
}

// The file must be long enough for the highest byte this save writes; a file
// that loads can always take a save without the kill marker of enemy 3 or the
// item storage.
struct LengthCase {
    const char* name;
    std::size_t length;
    std::vector<Edit> edits;
    Requests requests;
    bool accepted;
};

const LengthCase kLengthCases[] = {
    {"loadable_file_takes_every_typed_field", 11161, {{"enemy3.hp", "5"}, {"char1.level", "1"}}, {}, true},
    {"last_kill_marker_one_byte_short", 11187, {}, {.kill = {false, false, true}}, false},
    {"last_kill_marker_fits", 11188, {}, {.kill = {false, false, true}}, true},
    {"item_storage_one_byte_short", 23056, {}, {.fillItems = true}, false},
    {"item_storage_fits", 23057, {}, {.fillItems = true}, true},
    {"empty_file", 0, {{"char1.level", "1"}}, {}, false},
};

class SaveLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(SaveLengthTest, RefusesAFileTooShortForTheWrites)
{
    const LengthCase& row = GetParam();
    std::vector<std::uint8_t> bytes = sampleStateBytes();
    bytes.resize(row.length);
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeBytes(path, bytes);

    const SaveResult result = saveState(path, makeRequest(row.edits, row.requests));

    EXPECT_TRUE(result.refusals.empty());
    const std::vector<std::uint8_t> after = readBytes(path);
    EXPECT_EQ(after.size(), row.length) << "a save must never change the file's length";
    if (row.accepted) {
        EXPECT_FALSE(result.error.has_value()) << result.error->reason;
        EXPECT_NE(after, bytes);
    } else {
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->path, path);
        EXPECT_NE(result.error->reason.find("too short"), std::string::npos) << result.error->reason;
        EXPECT_EQ(after, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveLengthTest, testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveState, OpensTheFileOnceForTheWholeSave)
{
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeSampleState(path);
    test::FileWatch watch(path);

    const SaveResult result = saveState(
        path, makeRequest({{"char1.hp_left", "1"}, {"char2.hp_left", "2"}, {"enemy3.hp", "3"}, {"gold", "4"}},
                          {.maxExperience = {true, true}, .kill = {true, true, true}, .fillItems = true}));

    ASSERT_TRUE(result.ok());
    const test::FileWatch::Counts seen = watch.take();
    EXPECT_EQ(seen.opens, 1);
    EXPECT_EQ(seen.closedAfterWriteOpen, 1);
    EXPECT_EQ(seen.closedReadOnly, 0);
}

TEST(SaveState, WritesInPlaceThroughLinks)
{
    // Replacing the file instead of writing into it would cut a hard link
    // and turn a symbolic link into a plain file.
    TempDir dir;
    const std::string original = dir.path("state.zs1");
    const std::string hardLink = dir.path("hard.zs1");
    const std::string symbolicLink = dir.path("soft.zs1");
    writeSampleState(original);
    fs::create_hard_link(original, hardLink);
    fs::create_symlink(original, symbolicLink);
    struct stat before {};
    ASSERT_EQ(::stat(original.c_str(), &before), 0);

    ASSERT_TRUE(saveState(symbolicLink, makeRequest({{"char1.level", "1"}}, {})).ok());
    ASSERT_TRUE(saveState(hardLink, makeRequest({{"char1.magic", "2"}}, {})).ok());

    EXPECT_TRUE(fs::is_symlink(symbolicLink));
    struct stat after {};
    ASSERT_EQ(::stat(original.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    const std::vector<std::uint8_t> bytes = readBytes(original);
    EXPECT_EQ(bytes[10710 - 1], 1);
    EXPECT_EQ(bytes[10722 - 1], 2);
}

TEST(SaveState, ReloadShowsWhatWasStored)
{
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeSampleState(path);
    const SaveResult saved = saveState(path, makeRequest({{"char1.hp_left", "2.5"},
                                                          {"char1.spell1", "12-F Bird"},
                                                          {"char2.spell3", "Unknown", 200},
                                                          {"gold", "-5"},
                                                          {"char2.level", " 17 "}},
                                                         {}));
    ASSERT_TRUE(saved.ok());
    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.values.valueOf("char1.hp_left"), 2);
    EXPECT_EQ(loaded.values.valueOf("char1.spell1"), 12);
    EXPECT_EQ(spellIndexForCode(12), 7);
    EXPECT_EQ(loaded.values.valueOf("char2.spell3"), 200);
    EXPECT_EQ(loaded.values.valueOf("gold"), -5);
    EXPECT_EQ(loaded.values.valueOf("char2.level"), 17);
}

// Saving every value just as it loaded changes no byte, "Unknown" spell
// slots (codes 0, 8, 64, 200, 255 in the sample) included.
TEST(SaveState, SavingWhatWasLoadedChangesNothing)
{
    TempDir dir;
    const std::string path = dir.path("state.zs1");
    writeSampleState(path);
    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok());
    SaveRequest request;
    for (const FieldValue& value : loaded.values.fields)
        request.edits.push_back(unchangedEdit(value));

    const SaveResult saved = saveState(path, request);

    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(readBytes(path), sampleStateBytes());
}

// Saving to, and loading from, a path that names no file must not create one.
enum class Missing { File, Folder, DanglingLink };

struct MissingCase {
    const char* name;
    Missing kind;
    bool textsRefused;
};

const MissingCase kMissingCases[] = {
    {"missing_file", Missing::File, false},
    {"missing_folder", Missing::Folder, false},
    {"dangling_link", Missing::DanglingLink, false},
    {"missing_file_with_refused_text", Missing::File, true},
    {"dangling_link_with_refused_text", Missing::DanglingLink, true},
};

class MissingFileTest : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingFileTest, NeitherSaveNorLoadCreatesIt)
{
    const MissingCase& row = GetParam();
    TempDir dir;
    const std::string target = dir.path("target.zs1");
    std::string path = dir.path("state.zs1");
    if (row.kind == Missing::Folder)
        path = dir.path("folder/state.zs1");
    if (row.kind == Missing::DanglingLink)
        fs::create_symlink(target, path);

    const std::vector<Edit> edits = row.textsRefused ? std::vector<Edit>{{"char1.level", "300"}}
                                                     : std::vector<Edit>{{"char1.level", "30"}};
    const SaveResult saved = saveState(path, makeRequest(edits, {.kill = {true, true, true}, .fillItems = true}));
    if (row.textsRefused) {
        // The texts are checked before the file is looked for, so the user
        // first hears what to fix.
        EXPECT_EQ(saved.refusals.size(), 1u);
        EXPECT_FALSE(saved.error.has_value());
    } else {
        EXPECT_TRUE(saved.refusals.empty());
        ASSERT_TRUE(saved.error.has_value());
        EXPECT_EQ(saved.error->path, path);
        EXPECT_NE(saved.error->reason.find("No such file"), std::string::npos) << saved.error->reason;
    }
    EXPECT_FALSE(loadState(path).ok());

    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(dir.path("folder")));
    if (row.kind == Missing::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(path));
    } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingFileTest, testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveState, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string folder = dir.path("folder.zs1");
    const std::string pipe = dir.path("pipe.zs1");
    fs::create_directory(folder);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe}) {
        const SaveResult result = saveState(path, makeRequest({{"char1.level", "1"}}, {}));
        ASSERT_TRUE(result.error.has_value()) << path;
        EXPECT_EQ(result.error->path, path);
        EXPECT_FALSE(result.error->reason.empty());
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(pipe));
}

} // namespace
} // namespace quelmar
