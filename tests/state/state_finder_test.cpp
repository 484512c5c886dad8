// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Finding the states: the names each emulator gives them, the folders the
// emulators keep them in (from their configuration files), and the states
// found there, newest first, with their format.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/state_finder.h"
#include "state/formats/state_format.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace quelmar {
namespace {

namespace fs = std::filesystem;

struct FileNameCase {
    const char* name;
    bool isState;
};

const FileNameCase kFileNames[] = {
    {"slot.zst", true},         {"slot.zs1", true},        {"slot.zs9", true},       {"slot.z10", true},
    {"slot.z99", true},         {"slot.zss", true},        {"prompt.zsh", false},    {"slot.z05", false},
    {"game.000", true},         {"game.999", true},        {"game.frz", true},       {"game.oops", true},
    {"game.undo", true},        {"game.0000", false},      {"game.state", true},     {"game.state1", true},
    {"game.state12", true},     {"game.state.auto", true}, {"game.state.png", false}, {"game.mc0", true},
    {"game.mc9", true},         {"game.mca", true},        {"game.mcr", false},      {"notes.txt", false},
    {"game.bs1", true},         {"game.bs9", true},        {"game.bs0", false},       {"game_1.mss", true},
    {"game.mss.bak", false},    {"Quelmar.bsz", true},     {"game.bsy", false},
    // A hidden file, such as the one a compressed save writes first, is none.
    {".slot.state.quelmar-Ab12Cd", false}, {".hidden.zst", false},
};

TEST(StateFileNames, AreTheNamesEachEmulatorGivesItsStates)
{
    for (const FileNameCase& row : kFileNames)
        EXPECT_EQ(looksLikeStateFileName(row.name), row.isState) << row.name;

    std::vector<std::string_view> emulators;
    for (const StateFileFilter& filter : stateFileFilters()) {
        emulators.push_back(filter.emulator);
        for (const std::string_view pattern : filter.patterns)
            EXPECT_TRUE(pattern.starts_with("*.")) << pattern;
    }
    EXPECT_EQ(emulators,
              (std::vector<std::string_view>{"ZSNES", "Snes9x", "RetroArch", "mednafen", "ares", "Mesen 2", "bsnes"}));
}

// A home folder of our own, with the emulators' configuration in it.
struct Home {
    test::TempDir dir;
    EmulatorHomes homes{dir.path("home"), dir.path("home/.config"), dir.path("home/.mednafen")};

    [[nodiscard]] std::string path(const std::string& below) const { return homes.home + "/" + below; }

    std::string folder(const std::string& below) const
    {
        fs::create_directories(path(below));
        return path(below);
    }

    void write(const std::string& below, const std::string& text) const
    {
        fs::create_directories(fs::path(path(below)).parent_path());
        std::ofstream(path(below)) << text;
    }
};

std::vector<std::pair<std::string, std::string>> listed(const std::vector<StateFolder>& folders)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const StateFolder& folder : folders)
        pairs.emplace_back(folder.emulator, folder.path);
    return pairs;
}

TEST(EmulatorStateFolders, ThoseThatExistInTheirDefaultPlaces)
{
    const Home home;
    const std::string retroArch = home.folder(".config/retroarch/states");
    const std::string mednafen = home.folder(".mednafen/mcs");
    const std::string snes9x = home.folder(".snes9x/snapshots");
    home.folder(".config/snes9x");
    home.write(".config/retroarch/retroarch.cfg", "video_driver = \"null\"\nsavestate_directory = \"default\"\n");

    EXPECT_EQ(listed(emulatorStateFolders(home.homes)),
              (std::vector<std::pair<std::string, std::string>>{
                  {"RetroArch", retroArch}, {"Snes9x", snes9x}, {"mednafen", mednafen}}))
        << "~/.zsnes does not exist";
}

TEST(EmulatorStateFolders, WhereTheirConfigurationPutsThem)
{
    const Home home;
    const std::string retroArch = home.folder("RetroArch states");
    const std::string flatpak = home.folder(".var/app/org.libretro.RetroArch/config/retroarch/states");
    const std::string snes9x = home.folder("games/snes9x");
    const std::string mednafen = home.folder(".mednafen/states");
    const std::string mesen2 = home.folder(".config/Mesen2/SaveStates");
    const std::string zsnes = home.folder(".zsnes");
    home.folder(".config/retroarch/states"); // the default, which the configuration moved away from
    home.write(".config/retroarch/retroarch.cfg", "savestate_directory = \"~/RetroArch states\"\n");
    home.write(".config/snes9x/snes9x.conf", "[Files]\nSaveStateDirectory = " + snes9x + "\n");
    home.write(".mednafen/mednafen.cfg", ";Path to the states.\nfilesys.path_state states\n");

    EXPECT_EQ(listed(emulatorStateFolders(home.homes)),
              (std::vector<std::pair<std::string, std::string>>{{"RetroArch", retroArch},
                                                                {"RetroArch", flatpak},
                                                                {"Snes9x", snes9x},
                                                                {"mednafen", mednafen},
                                                                {"Mesen 2", mesen2},
                                                                {"ZSNES", zsnes}}));
}

// bsnes keeps its .bsz beside the game unless Path/States names a folder:
// the folder it last opened a game from stands for "beside the game". Its
// settings in the user's data folder win over those in the configuration
// folder, as bsnes reads them.
struct BsnesSettingsRow {
    const char* name;
    const char* where;    ///< below the home folder
    const char* settings; ///< settings.bml's text, with FOLDER for the folder that exists
    bool listed;
};

const BsnesSettingsRow kBsnesSettingsRows[] = {
    {"states_folder", ".config/bsnes/settings.bml", "Path\n  Games\n  States: FOLDER/\n  Recent\n    SuperFamicom: /nowhere/\n", true},
    {"beside_the_last_game", ".config/bsnes/settings.bml", "Path\n  States\n  Recent\n    SuperFamicom: FOLDER/\n  Cheats: /x/\n", true},
    {"data_folder_settings", ".local/share/bsnes/settings.bml", "Path\n  Recent\n    SuperFamicom: FOLDER/\n", true},
    {"another_tree_of_the_same_name", ".config/bsnes/settings.bml", "Video\n  States: FOLDER/\n", false},
    {"no_settings", "", "", false},
};

class BsnesStateFolder : public testing::TestWithParam<BsnesSettingsRow> {};

TEST_P(BsnesStateFolder, IsFoundFromItsSettings)
{
    const BsnesSettingsRow& row = GetParam();
    const Home home;
    const std::string folder = home.folder("roms/snes");
    std::string text = row.settings;
    if (const std::size_t at = text.find("FOLDER"); at != std::string::npos)
        text.replace(at, 6, folder);
    if (*row.where)
        home.write(row.where, text);
    const auto expected = row.listed ? std::vector<std::pair<std::string, std::string>>{{"bsnes", folder + "/"}}
                                     : std::vector<std::pair<std::string, std::string>>{};
    EXPECT_EQ(listed(emulatorStateFolders(home.homes)), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, BsnesStateFolder, testing::ValuesIn(kBsnesSettingsRows),
                         [](const auto& info) { return std::string(info.param.name); });

void setModified(const std::string& path, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(FindStates, ListsTheStatesInTheFoldersAndTwoBelowNewestFirstWithTheirFormat)
{
    const Home home;
    const std::string states = home.folder("states");
    const std::string mcs = home.folder("mcs");
    home.folder("states/snes9x/Quelmar/deeper");
    const auto place = [](const std::string& path, const std::vector<std::uint8_t>& bytes, std::time_t modified) {
        fixture::writeBytes(path, bytes);
        setModified(path, modified);
    };
    place(states + "/Quelmar.state", test::realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state"), 3000);
    place(states + "/snes9x/Quelmar.state1", test::realState("snes9x/ejs-ra121-snes9x_rom.state"), 2000);
    place(states + "/snes9x/Quelmar/Other.state.auto", test::realState("snes9x/ejs-ra121-snes9x_rom.state"), 500);
    place(states + "/snes9x/Quelmar/deeper/Deep.state", fixture::sampleStateBytes(), 5000);
    place(states + "/Quelmar.state.png", fixture::sampleStateBytes(), 6000);
    place(states + "/Broken.state", std::vector<std::uint8_t>(100, 0), 1000);
    place(mcs + "/Quelmar.mc0",
          test::realState("mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0"), 4000);

    // A folder named twice lists its states once.
    const std::vector<FoundState> found = findStates({states, mcs, states});

    std::vector<std::string> lines;
    for (const FoundState& state : found) {
        lines.push_back(fs::relative(state.path, home.homes.home).string() + " " +
                        (state.problem.empty() ? state.format.displayName() : "refused"));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "mcs/Quelmar.mc0 mednafen+snes_faust (gzip)",
                         "states/Quelmar.state retroarch+bsnes-mercury-balanced (rzip)",
                         "states/snes9x/Quelmar.state1 retroarch+snes9x",
                         "states/Broken.state refused",
                         "states/snes9x/Quelmar/Other.state.auto retroarch+snes9x",
                     }));
    ASSERT_EQ(found.size(), 5u);
    EXPECT_NE(found[3].problem.find("no save-state signature"), std::string::npos) << found[3].problem;
    EXPECT_EQ(found[0].modified, std::chrono::system_clock::from_time_t(4000));
}

} // namespace
} // namespace quelmar
