// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_finder.h"

#include "load_state.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmar {

namespace {

namespace fs = std::filesystem;

// A state that an emulator holds locked is listed as busy rather than
// holding up the whole list.
constexpr std::chrono::milliseconds kLockWait{100};
// RetroArch may sort states into a folder per core and then per game.
constexpr int kSubfolderDepth = 2;

std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The value of `key` in a configuration file of "key = value" or "key value"
// lines; quotes around the value are taken off. Empty when it is not set.
std::string configValue(const std::string& file, std::string_view key, char separator)
{
    std::ifstream in(file);
    std::string line;
    std::string value;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (!text.starts_with(key) || text.size() == key.size())
            continue;
        const std::string rest = trimmed(std::string_view(text).substr(key.size()));
        if (separator == '=' && (rest.empty() || rest.front() != '='))
            continue;
        if (separator == ' ' && text[key.size()] != ' ' && text[key.size()] != '\t')
            continue;
        std::string found = separator == '=' ? trimmed(std::string_view(rest).substr(1)) : rest;
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
            found = found.substr(1, found.size() - 2);
        value = found; // the last line wins, as the emulators read them
    }
    return value;
}

// "~/x" is the home folder's x; a relative path is taken from `base`.
std::string expanded(const std::string& path, const std::string& home, const std::string& base)
{
    if (path == "~")
        return home;
    if (path.starts_with("~/"))
        return home + path.substr(1);
    if (path.starts_with('/'))
        return path;
    return base + "/" + path;
}

// RetroArch's savestate_directory; "default" or nothing means its own
// folder's "states". A leading ":" names RetroArch's own folder.
void addRetroArch(std::vector<StateFolder>& folders, const std::string& configFolder, const std::string& home)
{
    std::string folder = configValue(configFolder + "/retroarch.cfg", "savestate_directory", '=');
    if (folder.empty() || folder == "default")
        folder = configFolder + "/states";
    else if (folder.starts_with(':'))
        folder = configFolder + folder.substr(1);
    folders.push_back({"RetroArch", expanded(folder, home, configFolder)});
}

// A value of bsnes's settings.bml, a tree of names indented two spaces a
// level, "Name: value" where a value is set: `path` is "Path/States".
std::string bmlValue(const std::string& file, std::string_view path)
{
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> names; // the names of the line's ancestors and its own
    while (std::getline(in, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent % 2 != 0)
            continue;
        const std::string text = trimmed(line);
        const std::size_t colon = text.find(':');
        names.resize(std::min(names.size(), indent / 2));
        names.push_back(trimmed(std::string_view(text).substr(0, colon)));
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : "/") + name;
        if (joined == path && colon != std::string::npos)
            return trimmed(std::string_view(text).substr(colon + 1));
    }
    return {};
}

// bsnes reads the settings beside its program first, then in the user's
// data folder, then in the configuration folder, where it writes them new.
void addBsnes(std::vector<StateFolder>& folders, const EmulatorHomes& homes)
{
    std::vector<std::string> settings;
    if (!homes.home.empty())
        settings.push_back(homes.home + "/.local/share/bsnes/settings.bml");
    if (!homes.configHome.empty())
        settings.push_back(homes.configHome + "/bsnes/settings.bml");
    for (const std::string& file : settings) {
        if (!fs::exists(file))
            continue;
        std::string folder = bmlValue(file, "Path/States");
        if (folder.empty())
            folder = bmlValue(file, "Path/Recent/SuperFamicom");
        if (!folder.empty())
            folders.push_back({"bsnes", expanded(folder, homes.home, homes.home)});
        return;
    }
}

} // namespace

EmulatorHomes EmulatorHomes::fromEnvironment()
{
    EmulatorHomes homes;
    homes.home = absoluteVariable("HOME");
    if (homes.home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
            homes.home = user->pw_dir;
    }
    homes.configHome = absoluteVariable("XDG_CONFIG_HOME");
    if (homes.configHome.empty() && !homes.home.empty())
        homes.configHome = homes.home + "/.config";
    homes.mednafenHome = absoluteVariable("MEDNAFEN_HOME");
    if (homes.mednafenHome.empty() && !homes.home.empty())
        homes.mednafenHome = homes.home + "/.mednafen";
    return homes;
}

std::vector<StateFolder> emulatorStateFolders(const EmulatorHomes& homes)
{
    std::vector<StateFolder> candidates;
    if (!homes.configHome.empty())
        addRetroArch(candidates, homes.configHome + "/retroarch", homes.home);
    if (!homes.home.empty())
        addRetroArch(candidates, homes.home + "/.var/app/org.libretro.RetroArch/config/retroarch", homes.home);
    if (!homes.configHome.empty()) {
        const std::string snes9x = homes.configHome + "/snes9x";
        if (const std::string folder = configValue(snes9x + "/snes9x.conf", "SaveStateDirectory", '='); !folder.empty())
            candidates.push_back({"Snes9x", expanded(folder, homes.home, snes9x)});
    }
    if (!homes.home.empty())
        candidates.push_back({"Snes9x", homes.home + "/.snes9x/snapshots"});
    if (!homes.mednafenHome.empty()) {
        std::string folder = configValue(homes.mednafenHome + "/mednafen.cfg", "filesys.path_state", ' ');
        candidates.push_back({"mednafen", expanded(folder.empty() ? "mcs" : folder, homes.home, homes.mednafenHome)});
    }
    // Mesen 2 keeps its home in the configuration folder (in the folder of
    // its program instead when a settings.json lies there, which is not
    // searched for); a folder its settings choose is not read either.
    if (!homes.configHome.empty())
        candidates.push_back({"Mesen 2", homes.configHome + "/Mesen2/SaveStates"});
    if (!homes.home.empty())
        candidates.push_back({"ZSNES", homes.home + "/.zsnes"});
    addBsnes(candidates, homes);

    std::vector<StateFolder> existing;
    std::set<std::string> seen;
    for (StateFolder& folder : candidates) {
        std::error_code error;
        const std::string canonical = fs::canonical(folder.path, error).string();
        if (isFolder(folder.path) && !error && seen.insert(canonical).second)
            existing.push_back(std::move(folder));
    }
    return existing;
}

namespace {

// An archive of several states is listed a slot at a time, each as its
// own entry. False for any other file, and for an archive whose slots
// cannot be listed, which is listed once with what is wrong with it.
bool addSlots(const std::string& path, const FoundState& file, std::vector<FoundState>& found)
{
    const SlotsResult slots = listStateSlots(path, kLockWait);
    if (!slots.ok() || slots.entries.empty())
        return false;
    for (const StateSlot& slot : slots.entries) {
        FoundState state = file;
        state.slot = slot.shortName;
        state.modified = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(slot.modified));
        const LoadResult loaded = loadState(path, kLockWait, slot.name);
        if (loaded.ok())
            state.format = loaded.format;
        else
            state.problem = loaded.error->reason;
        found.push_back(std::move(state));
    }
    return true;
}

} // namespace

std::vector<FoundState> findStates(const std::vector<std::string>& folders)
{
    std::vector<FoundState> found;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it.depth() >= kSubfolderDepth)
                it.disable_recursion_pending();
            std::error_code statusError;
            if (!it->is_regular_file(statusError) || !looksLikeStateFileName(it->path().filename().string()))
                continue;
            const std::string path = it->path().string();
            const std::string canonical = fs::canonical(it->path(), statusError).string();
            if (statusError || !seen.insert(canonical).second)
                continue;
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                continue;
            FoundState state;
            state.path = path;
            state.modified = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
            if (addSlots(path, state, found))
                continue;
            const LoadResult loaded = loadState(path, kLockWait);
            if (loaded.ok())
                state.format = loaded.format;
            else
                state.problem = loaded.error->reason;
            found.push_back(std::move(state));
        }
    }
    std::ranges::sort(found, [](const FoundState& a, const FoundState& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path != b.path ? a.path < b.path : a.slot < b.slot;
    });
    return found;
}

} // namespace quelmar
