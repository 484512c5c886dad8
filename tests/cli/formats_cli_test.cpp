// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state on the states real emulators wrote: show names the format,
// diff compares files of different formats, set, backups and restore work on
// a compressed state, a file the tool cannot edit is refused by name, and
// find lists the states in the emulators' folders.
#include "tool_run.h"

#include "row_names.h"
#include "sample_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using quelmar::fixture::readBytes;
using quelmar::fixture::writeBytes;
using quelmar::test::runTool;
using quelmar::test::ScopedVariable;
using quelmar::test::ScratchDir;
using quelmar::test::ToolRun;

Bytes realState(const std::string& relativePath)
{
    return readBytes(std::string(QUELMAR_REAL_STATES) + "/" + relativePath);
}

constexpr const char* kRzip = "retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state";
constexpr const char* kFreeze = "snes9x/snes9x_rom.frz";
constexpr const char* kRetroArchSnes9x = "snes9x/ejs-ra121-snes9x_rom.state";
constexpr const char* kFaust = "mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0";
constexpr const char* kMednafenSnes = "mednafen/mednafen-snes_rom.d2f640df6db6e0bc0f9b1d36b51b6fa1.mca";

// A copy of a real state in the scratch folder.
std::string placed(const ScratchDir& dir, const std::string& name, const char* realFile)
{
    const std::string path = dir.file(name);
    writeBytes(path, realState(realFile));
    return path;
}

struct ShowCase {
    const char* name;
    const char* file;
    const char* format;
};

const ShowCase kShowCases[] = {
    {"RetroArchRzip", kRzip, "retroarch+bsnes-mercury-balanced (rzip)"},
    {"RetroArchSnes9x", kRetroArchSnes9x, "retroarch+snes9x"},
    {"Snes9xFreeze", kFreeze, "snes9x"},
    {"MednafenSnesFaust", kFaust, "mednafen+snes_faust (gzip)"},
    {"MednafenSnes", kMednafenSnes, "mednafen+snes (gzip)"},
};

class ShowFormat : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowFormat, FirstInBothForms)
{
    const ShowCase& row = GetParam();
    const ScratchDir dir;
    const std::string path = placed(dir, "state", row.file);

    const ToolRun text = runTool({"show", path}, dir.path());
    const ToolRun json = runTool({"show", path, "--json"}, dir.path());

    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), std::string("format=") + row.format);
    // Character 1's HP (left) lies inside the test ROM's pattern.
    EXPECT_NE(text.out.find("\nchar1.hp_left=4882\n"), std::string::npos) << text.out;
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_EQ(json.out.substr(0, json.out.find(",\n")), std::string("{\n  \"format\": \"") + row.format + "\"");
}

INSTANTIATE_TEST_SUITE_P(Cli, ShowFormat, testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiffFormats, ComparesTheGameMemoryOfFilesOfDifferentFormats)
{
    const ScratchDir dir;
    // The freeze file is the RetroArch state's core data: the same memory.
    const std::string freeze = placed(dir, "game.frz", kFreeze);
    const std::string retroArch = placed(dir, "game.state", kRetroArchSnes9x);
    const std::string mednafen = placed(dir, "game.mc0", kFaust);

    const ToolRun same = runTool({"diff", freeze, retroArch, "--json"}, dir.path());
    const ToolRun different = runTool({"diff", freeze, mednafen}, dir.path());

    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.out, "{}\n");
    EXPECT_EQ(different.exitStatus, 1) << different.err;
    // Character 1's level lies outside the pattern: each emulator fills
    // memory its own way at power-on.
    EXPECT_EQ(different.out.rfind("char1.level: ", 0), 0u) << different.out;
    EXPECT_EQ(different.out.find("char1.hp_left"), std::string::npos) << different.out;
}

TEST(CompressedState, SetBackupsAndRestoreThroughTheTool)
{
    const ScratchDir dir;
    const ScopedVariable dataHome("XDG_DATA_HOME", dir.file("data"));
    const std::string path = placed(dir, "slot.state", kRzip);
    const Bytes original = readBytes(path);

    const ToolRun set = runTool({"set", path, "char1.level=99", "gold=5", "--fill-items"}, dir.path());
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    EXPECT_EQ(set.out + set.err, "");
    const ToolRun shown = runTool({"show", path}, dir.path());
    EXPECT_NE(shown.out.find("format=retroarch+bsnes-mercury-balanced (rzip)\nchar1.level=99\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("\ngold=5\n"), std::string::npos);

    const ToolRun backups = runTool({"backups", path}, dir.path());
    EXPECT_EQ(backups.exitStatus, 0) << backups.err;
    EXPECT_NE(backups.out.find("char1.level 213 -> 99"), std::string::npos) << backups.out;

    const ToolRun restored = runTool({"restore", path}, dir.path());
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_EQ(readBytes(path), original);
}

// A compressed state far shorter than a ZSNES state: its backup is judged by
// its own format, so restore puts it back.
TEST(CompressedState, ASmallOneIsRestoredThroughTheTool)
{
    const ScratchDir dir;
    const ScopedVariable dataHome("XDG_DATA_HOME", dir.file("data"));
    const std::string path = placed(dir, "slot.mca", kMednafenSnes);
    const Bytes original = readBytes(path);
    ASSERT_EQ(original.size(), 2542u);

    const ToolRun set = runTool({"set", path, "char1.level=99"}, dir.path());
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    const ToolRun restored = runTool({"restore", path}, dir.path());
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_EQ(restored.err, "");
    EXPECT_EQ(readBytes(path), original);
}

TEST(RefusedFormat, IsNamedAndNeverWritten)
{
    const ScratchDir dir;
    const std::string path = dir.file("slot.zst");
    Bytes zip(300000, 0);
    std::copy_n("PK\x03\x04", 4, zip.begin());
    writeBytes(path, zip);
    const std::string reason = path + ": a zip archive, which this editor cannot edit";

    const ToolRun show = runTool({"show", path}, dir.path());
    const ToolRun set = runTool({"set", path, "char1.level=1"}, dir.path());
    const ToolRun diff = runTool({"diff", path, path}, dir.path());

    EXPECT_EQ(show.exitStatus, 1);
    EXPECT_EQ(show.out, "");
    EXPECT_EQ(show.err, "quelmar-state: " + reason + "\n");
    EXPECT_EQ(set.exitStatus, 1);
    EXPECT_EQ(set.err, "quelmar-state: " + reason + "; nothing was written\n");
    EXPECT_EQ(diff.exitStatus, 2);
    EXPECT_EQ(readBytes(path), zip);
}

// ---------------------------------------------------------------------------
// find

void setModified(const std::string& path, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A home folder with RetroArch's and ZSNES's state folders, each holding a state.
struct EmulatorHome {
    ScratchDir dir;
    std::string home = dir.file("home");
    ScopedVariable homeVariable{"HOME", home};
    ScopedVariable configHome{"XDG_CONFIG_HOME", home + "/.config"};
    ScopedVariable mednafenHome{"MEDNAFEN_HOME", home + "/.mednafen"};
    ScopedVariable timeZone{"TZ", "UTC0"};
    std::string retroArchState = home + "/.config/retroarch/states/Quelmar.state";
    std::string zsnesState = home + "/.zsnes/quelmar.zst";
    std::string broken = home + "/.zsnes/quelmar.zs1";

    EmulatorHome()
    {
        fs::create_directories(fs::path(retroArchState).parent_path());
        fs::create_directories(fs::path(zsnesState).parent_path());
        writeBytes(retroArchState, realState(kRzip));
        quelmar::fixture::writeSampleState(zsnesState);
        writeBytes(broken, Bytes(10, 0));
        setModified(retroArchState, 86400 * 2);
        setModified(zsnesState, 86400);
        setModified(broken, 0);
    }
};

TEST(Find, ListsTheStatesInTheEmulatorsFoldersNewestFirst)
{
    const EmulatorHome home;

    const ToolRun text = runTool({"find"}, home.dir.path());
    const ToolRun json = runTool({"find", "--json"}, home.dir.path());

    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, "1970-01-03T00:00:00+00:00  retroarch+bsnes-mercury-balanced (rzip)  " + home.retroArchState +
                            "\n1970-01-02T00:00:00+00:00  zsnes  " + home.zsnesState +
                            "\n1970-01-01T00:00:00+00:00  cannot be edited  " + home.broken +
                            "\n    the file is 10 bytes long, too short for a save state (at least 11161 bytes)\n");
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_EQ(json.out.substr(0, json.out.find("},")),
              "[\n  {\n    \"path\": \"" + home.retroArchState +
                  "\",\n    \"time\": \"1970-01-03T00:00:00+00:00\",\n    \"format\": \"retroarch+bsnes-mercury-balanced (rzip)\"\n  ");
    EXPECT_NE(json.out.find("\"error\": \"the file is 10 bytes long"), std::string::npos) << json.out;
}

TEST(Find, SearchesTheFoldersItIsGiven)
{
    const EmulatorHome home;
    const std::string zsnes = home.home + "/.zsnes";

    const ToolRun given = runTool({"find", zsnes}, home.dir.path());
    const ToolRun missing = runTool({"find", home.home + "/nowhere"}, home.dir.path());
    const std::string emptyFolder = home.dir.file("empty");
    fs::create_directory(emptyFolder);
    const ToolRun empty = runTool({"find", emptyFolder}, home.dir.path());

    EXPECT_EQ(given.exitStatus, 0) << given.err;
    EXPECT_EQ(given.out.find("retroarch"), std::string::npos) << given.out;
    EXPECT_NE(given.out.find(home.zsnesState), std::string::npos) << given.out;
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "quelmar-state: " + home.home + "/nowhere: No such file or directory\n");
    EXPECT_EQ(empty.exitStatus, 0);
    EXPECT_EQ(empty.out, "No save states found in " + emptyFolder + ".\n");
}

TEST(Find, SaysSoWhenNoEmulatorFolderExists)
{
    const ScratchDir dir;
    const ScopedVariable home("HOME", dir.path());
    const ScopedVariable configHome("XDG_CONFIG_HOME", dir.file(".config"));
    const ScopedVariable mednafenHome("MEDNAFEN_HOME", dir.file(".mednafen"));

    const ToolRun text = runTool({"find"}, dir.path());
    const ToolRun json = runTool({"find", "--json"}, dir.path());

    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_EQ(text.out, "No save states found: none of the emulators' state folders exists on this machine.\n");
    EXPECT_EQ(json.out, "[]\n");
}

} // namespace
