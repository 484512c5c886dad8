// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state as a script uses it: the exact bytes `set` leaves, what it
// refuses (and that a refused or failed run leaves the file alone), what
// `show` prints for one file or several, what `diff` reports, and that
// `show --json` fed back to `set` restores a file.
#include "tool_run.h"

#include "row_names.h"
#include "sample_state.h"
#include "spell_text_cases.h"
#include "state/game/field_map.h"
#include "state/formats/load_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using quelmar::test::runTool;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

// Arguments name the save state as "FILE"; the test puts the real path there.
std::vector<std::string> withFile(std::vector<std::string> args, const std::string& path)
{
    for (std::string& arg : args) {
        if (arg == "FILE")
            arg = path;
    }
    return args;
}

// Bytes expected at a 1-based position.
struct Patch {
    int position;
    Bytes bytes;
};

Bytes patched(Bytes bytes, const std::vector<Patch>& patches)
{
    for (const Patch& patch : patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + (patch.position - 1));
    return bytes;
}

Bytes filledItemStorage()
{
    Bytes bytes;
    for (int code = 1; code <= 255; ++code) {
        bytes.push_back(static_cast<std::uint8_t>(code));
        bytes.push_back(99);
    }
    return bytes;
}

std::string rowName(const char* name)
{
    return name;
}

// Rows print as their name in test output, not as raw bytes.
// ---------------------------------------------------------------------------
// set: the bytes it must leave. Every other byte of the file must keep the
// sample's, which the whole-file comparison checks.

struct SetCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<Patch> expected;
};

const Bytes kMaxExp = {0x7F, 0x96, 0x98};
const Bytes kKill = {0x40, 0x00};

const SetCase kSetCases[] = {
    {"LevelByte", {"set", "FILE", "char1.level=7"}, {{10710, {0x07}}}},
    {"LevelZeroOfCharacter2", {"set", "FILE", "char2.level=0"}, {{10806, {0x00}}}},
    {"SpeedTopOfRange", {"set", "FILE", "char1.speed=255"}, {{10723, {0xFF}}}},
    {"MagicWithLeadingZeros", {"set", "FILE", "char2.magic=007"}, {{10818, {0x07}}}},
    {"WordLowByteFirst", {"set", "FILE", "char1.hp_left=256"}, {{10712, {0x00, 0x01}}}},
    {"WordTopOfRange", {"set", "FILE", "char2.guard=65535"}, {{10832, {0xFF, 0xFF}}}},
    {"WordZero", {"set", "FILE", "char2.hp_left=0"}, {{10808, {0x00, 0x00}}}},
    {"EveryCharacter2Word",
     {"set", "FILE", "char2.hp_left=1", "char2.hp_right=2", "char2.mp_left=3", "char2.mp_right=4", "char2.power=5",
      "char2.guard=6"},
     {{10808, {1, 0}}, {10810, {2, 0}}, {10812, {3, 0}}, {10814, {4, 0}}, {10816, {5, 0}}, {10832, {6, 0}}}},
    {"EnemyHp", {"set", "FILE", "enemy3.hp=1000"}, {{11160, {0xE8, 0x03}}}},
    {"Gold", {"set", "FILE", "gold=123456"}, {{10732, {0x40, 0xE2, 0x01, 0x00}}}},
    {"GoldWithPlusSign", {"set", "FILE", "gold=+5"}, {{10732, {0x05, 0x00, 0x00, 0x00}}}},
    {"GoldNegative", {"set", "FILE", "gold=-5"}, {{10732, {0xFB, 0xFF, 0xFF, 0xFF}}}},
    {"GoldLowest", {"set", "FILE", "gold=-2147483648"}, {{10732, {0x00, 0x00, 0x00, 0x80}}}},
    {"GoldHighest", {"set", "FILE", "gold=2147483647"}, {{10732, {0xFF, 0xFF, 0xFF, 0x7F}}}},
    {"SpellByEntryText", {"set", "FILE", "char1.spell3=24-Heal 1"}, {{10742, {24}}}},
    {"SpellByLastEntry", {"set", "FILE", "char1.spell1=66-Hail"}, {{10740, {66}}}},
    {"SpellByCode", {"set", "FILE", "char1.spell16=45"}, {{10755, {45}}}},
    {"SpellCodeWithoutEntry", {"set", "FILE", "char2.spell1=64"}, {{10836, {64}}}},
    // Three digits: a reading of the first two characters would store 12 or 20.
    {"SpellCodeOfThreeDigits", {"set", "FILE", "char2.spell2=123"}, {{10837, {123}}}},
    {"SpellCodeHighest", {"set", "FILE", "char2.spell16=255"}, {{10851, {255}}}},
    {"SpellCodeZero", {"set", "FILE", "char1.spell1=0"}, {{10740, {0}}}},
    {"MaxExpCharacter1", {"set", "FILE", "--max-exp=1"}, {{10729, kMaxExp}}},
    {"MaxExpCharacter2", {"set", "FILE", "--max-exp=2"}, {{10825, kMaxExp}}},
    {"MaxExpBothWithGold", {"set", "FILE", "--max-exp=2,1", "gold=123456"},
     {{10729, {0x7F, 0x96, 0x98, 0x40, 0xE2, 0x01, 0x00}}, {10825, kMaxExp}}},
    {"KillEnemy2", {"set", "FILE", "--kill=2"}, {{11059, kKill}}},
    {"KillEnemies1And3", {"set", "FILE", "--kill=1,3"}, {{10931, kKill}, {11187, kKill}}},
    {"KillListsAddUp", {"set", "FILE", "--kill=1", "--kill=3,1"}, {{10931, kKill}, {11187, kKill}}},
    {"FillItems", {"set", "FILE", "--fill-items"}, {{22548, filledItemStorage()}}},
    {"OptionsBeforeTheFile", {"set", "--kill=1", "FILE", "enemy1.hp=0"}, {{10904, {0, 0}}, {10931, kKill}}},
    {"FileAfterDoubleDash", {"set", "--", "FILE", "char1.level=1"}, {{10710, {1}}}},
    {"FieldsAndEveryRequest",
     {"set", "FILE", "char1.level=99", "char2.spell16=200", "enemy2.hp=513", "--max-exp=1,2", "--kill=1,2,3",
      "--fill-items"},
     {{10710, {99}},
      {10729, kMaxExp},
      {10825, kMaxExp},
      {10851, {200}},
      {10931, kKill},
      {11032, {0x01, 0x02}},
      {11059, kKill},
      {11187, kKill},
      {22548, filledItemStorage()}}},
};

class SetWrites : public testing::TestWithParam<SetCase> {};

TEST_P(SetWrites, ExactlyTheNamedBytes)
{
    const SetCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    quelmar::fixture::writeSampleState(path);

    const ToolRun run = runTool(withFile(row.args, path), dir.path());

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(quelmar::fixture::readBytes(path), patched(quelmar::fixture::sampleStateBytes(), row.expected));
}

INSTANTIATE_TEST_SUITE_P(Cli, SetWrites, testing::ValuesIn(kSetCases),
                         [](const auto& info) { return rowName(info.param.name); });

// ---------------------------------------------------------------------------
// Refusals: the exit status, a message naming the field or the file, and a
// file that is exactly as it was (or still absent).

enum class FileKind {
    Sample,
    Missing,
    Directory,
    Short,        ///< too short to hold the fields
    ShortOfAState, ///< long enough for the level, too short to be a save state
    NoItemRoom,   ///< holds the fields, not the item storage area
};

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    FileKind file;
    int exitStatus;
    std::vector<std::string> mentions; ///< "FILE" stands for the file's path
};

const RefusalCase kRefusalCases[] = {
    // Field names.
    {"UnknownField", {"set", "FILE", "char3.level=1"}, FileKind::Sample, 2, {"char3.level"}},
    {"FieldOfTheWrongCase", {"set", "FILE", "Char1.Level=1"}, FileKind::Sample, 2, {"Char1.Level"}},
    {"FieldNamedTwice", {"set", "FILE", "char1.level=1", "char1.level=1"}, FileKind::Sample, 2, {"char1.level"}},
    {"ExperienceTakesNoValue", {"set", "FILE", "char2.max_exp=1"}, FileKind::Sample, 2, {"char2.max_exp", "--max-exp=2"}},
    {"KillMarkerTakesNoValue", {"set", "FILE", "enemy3.kill=64"}, FileKind::Sample, 2, {"enemy3.kill", "--kill=3"}},
    {"ItemStorageTakesNoValue", {"set", "FILE", "item_storage=1"}, FileKind::Sample, 2, {"item_storage", "--fill-items"}},
    {"ArgumentWithoutEquals", {"set", "FILE", "char1.level"}, FileKind::Sample, 2, {"char1.level"}},
    {"ValueWithoutName", {"set", "FILE", "=5"}, FileKind::Sample, 2, {"=5"}},
    // Values.
    {"ByteAboveRange", {"set", "FILE", "char1.level=256"}, FileKind::Sample, 2, {"char1.level: \"256\" is above 255"}},
    {"ByteNegative", {"set", "FILE", "char2.speed=-1"}, FileKind::Sample, 2, {"char2.speed: \"-1\" is below 0"}},
    {"TrailingLetters", {"set", "FILE", "char1.magic=12abc"}, FileKind::Sample, 2, {"char1.magic", "0 to 255"}},
    {"Fraction", {"set", "FILE", "char1.hp_left=2.5"}, FileKind::Sample, 2, {"char1.hp_left", "0 to 65535"}},
    {"Exponent", {"set", "FILE", "char1.power=1e3"}, FileKind::Sample, 2, {"char1.power", "0 to 65535"}},
    {"WordAboveRange", {"set", "FILE", "enemy1.hp=65536"}, FileKind::Sample, 2, {"enemy1.hp: \"65536\" is above 65535"}},
    {"EmptyValue", {"set", "FILE", "char1.guard="}, FileKind::Sample, 2, {"char1.guard", "0 to 65535"}},
    {"SurroundingBlanks", {"set", "FILE", "char1.guard= 5"}, FileKind::Sample, 2, {"char1.guard"}},
    {"LoneSign", {"set", "FILE", "gold=-"}, FileKind::Sample, 2, {"gold"}},
    {"GoldAboveRange", {"set", "FILE", "gold=2147483648"}, FileKind::Sample, 2, {"gold: \"2147483648\" is above 2147483647"}},
    {"GoldBelowRange", {"set", "FILE", "gold=-2147483649"}, FileKind::Sample, 2, {"gold"}},
    {"NumberTooLongToRead", {"set", "FILE", "gold=99999999999999999999999"}, FileKind::Sample, 2,
     {"gold: \"99999999999999999999999\" is above 2147483647"}},
    {"SpellCodeAboveRange", {"set", "FILE", "char1.spell1=256"}, FileKind::Sample, 2, {"char1.spell1: \"256\" is above 255"}},
    {"SpellUnknownText", {"set", "FILE", "char1.spell2=Unknown"}, FileKind::Sample, 2, {"char1.spell2"}},
    // One bad value among good ones: nothing at all is written.
    {"GoodValuesBesideABadOne", {"set", "FILE", "char1.level=5", "gold=1", "char2.power=70000", "--fill-items"},
     FileKind::Sample, 2, {"char2.power"}},
    // Options and commands.
    {"KillOutOfRange", {"set", "FILE", "--kill=4"}, FileKind::Sample, 2, {"--kill"}},
    {"KillEmptyItem", {"set", "FILE", "--kill=1,,2"}, FileKind::Sample, 2, {"--kill"}},
    {"KillEmptyList", {"set", "FILE", "--kill="}, FileKind::Sample, 2, {"--kill"}},
    {"MaxExpWithoutList", {"set", "FILE", "--max-exp"}, FileKind::Sample, 2, {"--max-exp"}},
    {"MaxExpOfCharacter3", {"set", "FILE", "--max-exp=3"}, FileKind::Sample, 2, {"--max-exp"}},
    {"FillItemsWithValue", {"set", "FILE", "--fill-items=yes"}, FileKind::Sample, 2, {"--fill-items"}},
    {"JsonForSet", {"set", "FILE", "--json", "char1.level=1"}, FileKind::Sample, 2, {"--json"}},
    {"UnknownOption", {"set", "FILE", "--force", "char1.level=1"}, FileKind::Sample, 2, {"--force"}},
    {"NothingToSet", {"set", "FILE"}, FileKind::Sample, 2, {"set"}},
    {"SetWithoutFile", {"set"}, FileKind::Sample, 2, {"needs a FILE"}},
    {"ShowWithKill", {"show", "FILE", "--kill=1"}, FileKind::Sample, 2, {"--kill"}},
    // show takes several files, so an assignment after it is a file name.
    {"ShowWithAnAssignmentForAFile", {"show", "FILE", "char1.level=1"}, FileKind::Sample, 1, {"char1.level=1"}},
    {"ShowOfOneFileTwice", {"show", "FILE", "--json", "FILE"}, FileKind::Sample, 2, {"FILE", "twice"}},
    {"DiffWithOneFile", {"diff", "FILE"}, FileKind::Sample, 2, {"two FILEs"}},
    {"DiffWithThreeFiles", {"diff", "FILE", "FILE", "FILE"}, FileKind::Sample, 2, {"two FILEs"}},
    {"DiffWithKill", {"diff", "FILE", "FILE", "--kill=1"}, FileKind::Sample, 2, {"diff", "--kill"}},
    {"UnknownCommand", {"patch", "FILE"}, FileKind::Sample, 2, {"patch"}},
    {"NoCommand", {}, FileKind::Sample, 2, {"command"}},
    // The command line is judged before the file is looked at.
    {"BadValueOnMissingFile", {"set", "FILE", "char1.level=300"}, FileKind::Missing, 2, {"char1.level"}},
    // Files.
    {"SetMissingFile", {"set", "FILE", "char1.level=1"}, FileKind::Missing, 1, {"FILE"}},
    {"ShowMissingFile", {"show", "FILE"}, FileKind::Missing, 1, {"FILE"}},
    {"SetDirectory", {"set", "FILE", "char1.level=1"}, FileKind::Directory, 1, {"FILE"}},
    {"ShowDirectory", {"show", "FILE", "--json"}, FileKind::Directory, 1, {"FILE"}},
    {"SetShortFile", {"set", "FILE", "char1.level=1"}, FileKind::Short, 1, {"FILE", "too short"}},
    {"ShowShortFile", {"show", "FILE"}, FileKind::Short, 1, {"FILE", "too short"}},
    // The level's byte would fit, but the file cannot be a save state.
    {"SetFileShortOfAState", {"set", "FILE", "char1.level=1"}, FileKind::ShortOfAState, 1, {"FILE", "too short"}},
    // Holds every field, so only the item storage area does not fit; the
    // fields named beside it must not be written either.
    {"FillItemsBeyondTheEnd", {"set", "FILE", "char1.level=1", "--fill-items"}, FileKind::NoItemRoom, 1,
     {"FILE", "too short", "--fill-items"}},
};

std::string makeFile(const ScratchDir& dir, FileKind kind)
{
    const std::string path = dir.file("slot.zs1");
    Bytes bytes = quelmar::fixture::sampleStateBytes();
    switch (kind) {
    case FileKind::Sample:
        break;
    case FileKind::Missing:
        return path;
    case FileKind::Directory:
        fs::create_directory(path);
        return path;
    case FileKind::Short:
        bytes.resize(100);
        break;
    case FileKind::ShortOfAState:
        bytes.resize(11000);
        break;
    case FileKind::NoItemRoom:
        bytes.resize(20000);
        break;
    }
    quelmar::fixture::writeBytes(path, bytes);
    return path;
}

class SetAndShowRefuse : public testing::TestWithParam<RefusalCase> {};

TEST_P(SetAndShowRefuse, WithoutTouchingTheFile)
{
    const RefusalCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = makeFile(dir, row.file);
    const bool isRegular = fs::is_regular_file(path);
    const Bytes before = isRegular ? quelmar::fixture::readBytes(path) : Bytes();

    const ToolRun run = runTool(withFile(row.args, path), dir.path());

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string& mention : withFile(row.mentions, path))
        EXPECT_NE(run.err.find(mention), std::string::npos) << "stderr does not mention " << mention << ":\n" << run.err;
    if (isRegular) {
        EXPECT_EQ(quelmar::fixture::readBytes(path), before);
    } else if (row.file == FileKind::Missing) {
        EXPECT_FALSE(fs::exists(path)) << "a missing file was created";
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, SetAndShowRefuse, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return rowName(info.param.name); });

// A spell slot takes what the editor's slot takes: the core's table of
// texts, each stored as its code or refused with the core's words, naming
// the slot and writing nothing.
class SetSpellText : public testing::TestWithParam<quelmar::fixture::SpellTextCase> {};

TEST_P(SetSpellText, StoresTheCodeOrRefusesWithTheCoresWords)
{
    const quelmar::fixture::SpellTextCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = makeFile(dir, FileKind::Sample);
    const Bytes before = quelmar::fixture::readBytes(path);

    const ToolRun run = runTool({"set", path, std::string("char2.spell16=") + row.text}, dir.path());

    Bytes expected = before;
    if (row.code < 0) {
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, std::string("quelmar-state: char2.spell16: ") + row.refusal + "\n");
    } else {
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        expected[10851 - 1] = static_cast<std::uint8_t>(row.code);
    }
    EXPECT_EQ(quelmar::fixture::readBytes(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Cli, SetSpellText, testing::ValuesIn(quelmar::fixture::kSpellTextCases),
                         [](const auto& info) { return rowName(info.param.name); });

TEST(SetRefusal, ReportsEveryBadArgumentAtOnce)
{
    const ScratchDir dir;
    const std::string path = makeFile(dir, FileKind::Sample);

    const ToolRun run = runTool({"set", path, "char1.level=300", "char9.power=1", "gold=x", "char2.speed=4"},
                                dir.path());

    EXPECT_EQ(run.exitStatus, 2);
    for (const char* name : {"char1.level", "char9.power", "gold"})
        EXPECT_NE(run.err.find(name), std::string::npos) << name;
    EXPECT_EQ(run.err.find("char2.speed"), std::string::npos) << "a valid field was reported";
}

// ---------------------------------------------------------------------------
// show: every loaded field in load order, on the sample whose values are
// listed in sampleValues().

const char* const kSampleText = R"(format=zsnes
char1.level=42
char1.hp_left=1234
char1.hp_right=1500
char1.mp_left=321
char1.mp_right=400
char1.power=300
char1.magic=77
char1.speed=200
char1.guard=65535
char1.spell1=1 (1-Fire 1)
char1.spell2=7 (7-Laser 3)
char1.spell3=12 (12-F Bird)
char1.spell4=17 (17-Thnder 2)
char1.spell5=21 (21-Petrify)
char1.spell6=36 (36-Legus)
char1.spell7=40 (40-Vacuum1)
char1.spell8=41 (41-Vacuum2)
char1.spell9=45 (45-Purify)
char1.spell10=47 (47-Revive2)
char1.spell11=55 (55-Poison)
char1.spell12=56 (56-Hail)
char1.spell13=65 (65-Poison)
char1.spell14=66 (66-Hail)
char1.spell15=0 (Unknown)
char1.spell16=8 (Unknown)
char2.level=255
char2.hp_left=32768
char2.hp_right=9
char2.mp_left=0
char2.mp_right=256
char2.power=12345
char2.magic=255
char2.speed=0
char2.guard=4660
char2.spell1=24 (24-Heal 1)
char2.spell2=64 (Unknown)
char2.spell3=200 (Unknown)
char2.spell4=255 (Unknown)
char2.spell5=2 (2-Fire 2)
char2.spell6=3 (3-Ice 1)
char2.spell7=4 (4-Ice 2)
char2.spell8=5 (5-Laser 1)
char2.spell9=6 (6-Laser 2)
char2.spell10=13 (13-F Ball)
char2.spell11=14 (14-Blzrd 1)
char2.spell12=15 (15-Blzrd 2)
char2.spell13=16 (16-Thnder 1)
char2.spell14=22 (22-Defnse 1)
char2.spell15=23 (23-Defnse 2)
char2.spell16=25 (25-Heal 2)
enemy1.hp=1000
enemy2.hp=0
enemy3.hp=65535
gold=9999999
)";

const char* const kSampleJson = R"({
  "format": "zsnes",
  "char1.level": 42,
  "char1.hp_left": 1234,
  "char1.hp_right": 1500,
  "char1.mp_left": 321,
  "char1.mp_right": 400,
  "char1.power": 300,
  "char1.magic": 77,
  "char1.speed": 200,
  "char1.guard": 65535,
  "char1.spell1": 1,
  "char1.spell2": 7,
  "char1.spell3": 12,
  "char1.spell4": 17,
  "char1.spell5": 21,
  "char1.spell6": 36,
  "char1.spell7": 40,
  "char1.spell8": 41,
  "char1.spell9": 45,
  "char1.spell10": 47,
  "char1.spell11": 55,
  "char1.spell12": 56,
  "char1.spell13": 65,
  "char1.spell14": 66,
  "char1.spell15": 0,
  "char1.spell16": 8,
  "char2.level": 255,
  "char2.hp_left": 32768,
  "char2.hp_right": 9,
  "char2.mp_left": 0,
  "char2.mp_right": 256,
  "char2.power": 12345,
  "char2.magic": 255,
  "char2.speed": 0,
  "char2.guard": 4660,
  "char2.spell1": 24,
  "char2.spell2": 64,
  "char2.spell3": 200,
  "char2.spell4": 255,
  "char2.spell5": 2,
  "char2.spell6": 3,
  "char2.spell7": 4,
  "char2.spell8": 5,
  "char2.spell9": 6,
  "char2.spell10": 13,
  "char2.spell11": 14,
  "char2.spell12": 15,
  "char2.spell13": 16,
  "char2.spell14": 22,
  "char2.spell15": 23,
  "char2.spell16": 25,
  "enemy1.hp": 1000,
  "enemy2.hp": 0,
  "enemy3.hp": 65535,
  "gold": 9999999
}
)";

struct ShowCase {
    const char* name;
    std::vector<std::string> args;
    const char* expected;
};

const ShowCase kShowCases[] = {
    {"Text", {"show", "FILE"}, kSampleText},
    {"Json", {"show", "FILE", "--json"}, kSampleJson},
    {"JsonOptionFirst", {"show", "--json", "FILE"}, kSampleJson},
};

class Show : public testing::TestWithParam<ShowCase> {};

TEST_P(Show, PrintsEveryFieldInLoadOrder)
{
    const ShowCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = makeFile(dir, FileKind::Sample);

    const ToolRun run = runTool(withFile(row.args, path), dir.path());

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, row.expected);
    EXPECT_EQ(quelmar::fixture::readBytes(path), quelmar::fixture::sampleStateBytes());
}

INSTANTIATE_TEST_SUITE_P(Cli, Show, testing::ValuesIn(kShowCases),
                         [](const auto& info) { return rowName(info.param.name); });

TEST(Show, NegativeGoldInBothForms)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    quelmar::fixture::writeBytes(path, patched(quelmar::fixture::sampleStateBytes(), {{10732, {0xFF, 0xFF, 0xFF, 0xFF}}}));

    EXPECT_NE(runTool({"show", path}, dir.path()).out.find("\ngold=-1\n"), std::string::npos);
    EXPECT_NE(runTool({"show", path, "--json"}, dir.path()).out.find("\n  \"gold\": -1\n}"), std::string::npos);
}

TEST(Show, OutputThatCannotBeWrittenIsAFailure)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const ScratchDir dir;
    const std::string path = makeFile(dir, FileKind::Sample);

    const ToolRun run = runTool({"show", path}, dir.path(), "/dev/full");

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("output"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------
// show --json fed back to set: every field is written, and written so that
// it reads back as it was shown.

std::vector<std::string> assignmentsFromJson(const std::string& json)
{
    static const std::regex member(R"re("([^"]+)": (-?[0-9]+))re");
    std::vector<std::string> assignments;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), member); it != std::sregex_iterator(); ++it)
        assignments.push_back((*it)[1].str() + "=" + (*it)[2].str());
    return assignments;
}

// Every loaded field's bytes changed, the rest of the file left alone.
Bytes scrambledFields(Bytes bytes)
{
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        for (int i = 0; i < field->size; ++i)
            bytes[static_cast<std::size_t>(field->offset() + i)] ^= 0x5A;
    }
    return bytes;
}

struct RoundTripCase {
    const char* name;
    std::vector<Patch> sourcePatches; ///< applied to the sample to make the source
    bool scrambleTarget;              ///< target is the source with every field changed
};

const RoundTripCase kRoundTripCases[] = {
    {"OntoAFreshCopy", {}, false},
    {"OntoACopyWithEveryFieldChanged", {}, true},
    {"NegativeGoldAndUnlistedSpells", {{10732, {0x00, 0x00, 0x00, 0x80}}, {10740, {101}}, {10851, {199}}}, true},
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ShowJsonThenSetRestoresEveryByte)
{
    const RoundTripCase& row = GetParam();
    const ScratchDir dir;
    const Bytes source = patched(quelmar::fixture::sampleStateBytes(), row.sourcePatches);
    const std::string sourcePath = dir.file("source.zst");
    const std::string targetPath = dir.file("target.zst");
    quelmar::fixture::writeBytes(sourcePath, source);
    quelmar::fixture::writeBytes(targetPath, row.scrambleTarget ? scrambledFields(source) : source);

    const ToolRun shown = runTool({"show", "--json", sourcePath}, dir.path());
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    std::vector<std::string> args = assignmentsFromJson(shown.out);
    ASSERT_EQ(args.size(), quelmar::loadOrder().size());
    args.insert(args.begin(), {"set", targetPath});
    const ToolRun set = runTool(args, dir.path());

    EXPECT_EQ(set.exitStatus, 0) << set.err;
    EXPECT_EQ(quelmar::fixture::readBytes(targetPath), source);
}

INSTANTIATE_TEST_SUITE_P(Cli, RoundTrip, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return rowName(info.param.name); });

// ---------------------------------------------------------------------------
// show with several files: each under its path, or one JSON object keyed by
// path. Nothing is printed unless every file loads.

// The sample's JSON object as it stands inside the several-file object.
std::string nestedSampleJson()
{
    std::string nested = std::regex_replace(std::string(kSampleJson), std::regex("\n(.)"), "\n  $1");
    nested.pop_back(); // the object's own line end; the outer object places it
    return nested;
}

struct SeveralShowCase {
    const char* name;
    std::vector<std::string> fileNames; ///< each gets a copy of the sample
    bool json;
    std::string expected;               ///< "PATH1", "PATH2" stand for the paths
};

const SeveralShowCase kSeveralShowCases[] = {
    {"TextUnderHeadings", {"slot.zst", "slot.zs1"}, false,
     std::string("==> PATH1 <==\n") + kSampleText + "\n==> PATH2 <==\n" + kSampleText},
    {"JsonKeyedByPath", {"slot.zst", "slot.zs1"}, true,
     "{\n  \"PATH1\": " + nestedSampleJson() + ",\n  \"PATH2\": " + nestedSampleJson() + "\n}\n"},
    // A path is any text the system allows; as a JSON key it must be escaped.
    {"JsonKeyEscaped", {"slot.zst", "say \"hi\"\\.zs2"}, true,
     "{\n  \"PATH1\": " + nestedSampleJson() + ",\n  \"PATH2\": " + nestedSampleJson() + "\n}\n"},
};

std::string jsonEscaped(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"((["\\]))"), "\\$1");
}

class ShowSeveral : public testing::TestWithParam<SeveralShowCase> {};

TEST_P(ShowSeveral, PrintsEachFileUnderItsPath)
{
    const SeveralShowCase& row = GetParam();
    const ScratchDir dir;
    std::vector<std::string> args = {"show"};
    std::string expected = row.expected;
    for (std::size_t i = 0; i < row.fileNames.size(); ++i) {
        const std::string path = dir.file(row.fileNames[i]);
        quelmar::fixture::writeSampleState(path);
        args.push_back(path);
        const std::string placeholder = "PATH" + std::to_string(i + 1);
        expected.replace(expected.find(placeholder), placeholder.size(), row.json ? jsonEscaped(path) : path);
    }
    if (row.json)
        args.push_back("--json");

    const ToolRun run = runTool(args, dir.path());

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Cli, ShowSeveral, testing::ValuesIn(kSeveralShowCases),
                         [](const auto& info) { return rowName(info.param.name); });

TEST(ShowSeveral, NothingPrintedWhenOneFileCannotBeRead)
{
    const ScratchDir dir;
    const std::string good = makeFile(dir, FileKind::Sample);
    const std::string missing = dir.file("gone.zst");

    for (const bool json : {false, true}) {
        std::vector<std::string> args = {"show", good, missing};
        if (json)
            args.push_back("--json");
        const ToolRun run = runTool(args, dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    }
}

// ---------------------------------------------------------------------------
// diff: the fields in which two files differ, in load order; exit status 0
// for the same values, 1 for different ones, 2 for trouble. Neither file is
// ever written.

enum class DiffSecond {
    Sample,         ///< the sample with `patches` applied
    EveryField,     ///< every loaded field's bytes changed
    Missing,
    Short,
};

struct DiffCase {
    const char* name;
    DiffSecond second;
    std::vector<Patch> patches;
    bool json;
    int exitStatus;
    const char* expected; ///< the whole output; nullptr when checked apart
};

const DiffCase kDiffCases[] = {
    {"SameFiles", DiffSecond::Sample, {}, false, 0, ""},
    {"SameFilesJson", DiffSecond::Sample, {}, true, 0, "{}\n"},
    // Only the loaded fields count, not the item storage or other bytes.
    {"SameFieldsOtherBytesApart", DiffSecond::Sample, {{29, {0xAA}}, {22548, {7, 7}}, {11162, {1}}}, false, 0, ""},
    {"OneFieldApart", DiffSecond::Sample, {{10710, {99}}}, false, 1, "char1.level: 42 -> 99\n"},
    {"OneFieldApartJson", DiffSecond::Sample, {{10710, {99}}}, true, 1, "{\n  \"char1.level\": [42, 99]\n}\n"},
    {"SpellSlotShownWithEntries", DiffSecond::Sample, {{10742, {24}}}, false, 1,
     "char1.spell3: 12 (12-F Bird) -> 24 (24-Heal 1)\n"},
    {"SpellSlotJsonAsCodes", DiffSecond::Sample, {{10742, {200}}}, true, 1, "{\n  \"char1.spell3\": [12, 200]\n}\n"},
    {"NegativeGold", DiffSecond::Sample, {{10732, {0xFF, 0xFF, 0xFF, 0xFF}}}, false, 1, "gold: 9999999 -> -1\n"},
    {"InLoadOrder", DiffSecond::Sample, {{11160, {0, 0}}, {10732, {0, 0, 0, 0}}, {10806, {1}}, {10710, {1}}}, false,
     1, "char1.level: 42 -> 1\nchar2.level: 255 -> 1\nenemy3.hp: 65535 -> 0\ngold: 9999999 -> 0\n"},
    {"EveryFieldApart", DiffSecond::EveryField, {}, false, 1, nullptr},
    {"EveryFieldApartJson", DiffSecond::EveryField, {}, true, 1, nullptr},
    {"SecondMissing", DiffSecond::Missing, {}, false, 2, ""},
    {"SecondMissingJson", DiffSecond::Missing, {}, true, 2, ""},
    {"SecondTooShort", DiffSecond::Short, {}, false, 2, ""},
};

class Diff : public testing::TestWithParam<DiffCase> {};

TEST_P(Diff, ReportsTheFieldsThatDiffer)
{
    const DiffCase& row = GetParam();
    const ScratchDir dir;
    const std::string first = dir.file("first.zst");
    const std::string second = dir.file("second.zs1");
    const Bytes sample = quelmar::fixture::sampleStateBytes();
    quelmar::fixture::writeBytes(first, sample);
    Bytes secondBytes;
    switch (row.second) {
    case DiffSecond::Sample:
        secondBytes = patched(sample, row.patches);
        break;
    case DiffSecond::EveryField:
        secondBytes = scrambledFields(sample);
        break;
    case DiffSecond::Missing:
        break;
    case DiffSecond::Short:
        secondBytes = Bytes(sample.begin(), sample.begin() + 11160);
        break;
    }
    if (row.second != DiffSecond::Missing)
        quelmar::fixture::writeBytes(second, secondBytes);
    std::vector<std::string> args = {"diff", first, second};
    if (row.json)
        args.push_back("--json");

    const ToolRun run = runTool(args, dir.path());

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    if (row.expected) {
        EXPECT_EQ(run.out, row.expected);
    }
    if (row.exitStatus == 2) {
        EXPECT_NE(run.err.find(second), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(quelmar::fixture::readBytes(first), sample);
    if (row.second == DiffSecond::Missing) {
        EXPECT_FALSE(fs::exists(second)) << "a missing file was created";
    } else {
        EXPECT_EQ(quelmar::fixture::readBytes(second), secondBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, Diff, testing::ValuesIn(kDiffCases),
                         [](const auto& info) { return rowName(info.param.name); });

// With every field apart, the output names every field once, in load order,
// in both forms.
TEST(Diff, EveryFieldNamedInLoadOrder)
{
    const ScratchDir dir;
    const std::string first = dir.file("first.zst");
    const std::string second = dir.file("second.zst");
    quelmar::fixture::writeSampleState(first);
    quelmar::fixture::writeBytes(second, scrambledFields(quelmar::fixture::sampleStateBytes()));

    std::vector<std::string> expectedNames;
    for (const quelmar::Field* field : quelmar::loadOrder())
        expectedNames.push_back(field->name);
    const std::pair<const char*, std::regex> forms[] = {
        {"text", std::regex(R"re((?:^|\n)([a-z0-9_.]+): -?[0-9]+(?: \([^)]*\))? -> -?[0-9]+)re")},
        {"json", std::regex(R"re(\n  "([a-z0-9_.]+)": \[-?[0-9]+, -?[0-9]+\])re")},
    };
    for (const auto& [form, line] : forms) {
        std::vector<std::string> args = {"diff", first, second};
        if (std::string(form) == "json")
            args.push_back("--json");
        const std::string out = runTool(args, dir.path()).out;
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1].str());
        EXPECT_EQ(names, expectedNames) << form << ":\n" << out;
    }
}

TEST(Diff, OutputThatCannotBeWrittenIsTrouble)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const ScratchDir dir;
    const std::string first = dir.file("first.zst");
    const std::string second = dir.file("second.zst");
    quelmar::fixture::writeSampleState(first);
    quelmar::fixture::writeBytes(second, patched(quelmar::fixture::sampleStateBytes(), {{10710, {1}}}));

    const ToolRun run = runTool({"diff", first, second}, dir.path(), "/dev/full");

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("output"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------
// --help and --version, which win over anything else on the line.

struct InfoCase {
    const char* name;
    std::vector<std::string> args;
    const char* outputStart;
};

const InfoCase kInfoCases[] = {
    {"Help", {"--help"}, "Usage: quelmar-state show FILE"},
    {"ShortHelp", {"-h"}, "Usage: quelmar-state show FILE"},
    {"HelpOnABadLine", {"set", "--bogus", "x", "--help"}, "Usage: quelmar-state show FILE"},
    {"Version", {"--version"}, "quelmar-state " QUELMAR_VERSION "\n"},
    {"VersionAfterCommand", {"show", "--version"}, "quelmar-state " QUELMAR_VERSION "\n"},
    // As the editor's -v does.
    {"ShortVersion", {"-v"}, "quelmar-state " QUELMAR_VERSION "\n"},
};

class Info : public testing::TestWithParam<InfoCase> {};

TEST_P(Info, PrintsAndSucceeds)
{
    const InfoCase& row = GetParam();
    const ScratchDir dir;

    const ToolRun run = runTool(row.args, dir.path());

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(row.outputStart, 0), 0u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cli, Info, testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return rowName(info.param.name); });

TEST(Info, HelpNamesEverySettableField)
{
    const ScratchDir dir;
    const std::string help = runTool({"--help"}, dir.path()).out;
    // The help lists fields by pattern ("charN.level", "charN.spell1 .. charN.spell16").
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        std::string pattern = std::regex_replace(field->name, std::regex("^(char|enemy)[0-9]"), "$1N");
        pattern = std::regex_replace(pattern, std::regex("spell[0-9]+$"), "spell1");
        EXPECT_NE(help.find(pattern), std::string::npos) << field->name;
    }
}

TEST(Info, DoubleDashMakesHelpAFileName)
{
    const ScratchDir dir;
    const ToolRun run = runTool({"show", "--", "--help"}, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

} // namespace
