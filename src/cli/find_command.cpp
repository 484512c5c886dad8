// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "find_command.h"

#include "backups_command.h"
#include "json_text.h"
#include "usage_text.h"

#include <cerrno>
#include <ostream>
#include <sys/stat.h>
#include <system_error>

namespace quelmar::cli {

namespace {

constexpr std::string_view kCannotBeEdited = "cannot be edited";

std::string formatText(const FoundState& state)
{
    return state.problem.empty() ? state.format.displayName() : std::string(kCannotBeEdited);
}

// Why a folder named on the command line cannot be searched, or nothing.
std::string folderProblem(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::system_category().message(errno);
    return S_ISDIR(info.st_mode) ? std::string() : std::string("it is not a folder");
}

// What to give the other commands: the file, and a slot after a colon.
std::string argumentOf(const FoundState& state)
{
    return state.slot.empty() ? state.path : state.path + ":" + state.slot;
}

} // namespace

std::string foundAsText(std::span<const FoundState> states)
{
    std::string text;
    for (const FoundState& state : states) {
        text += localIsoTime(state.modified) + "  " + formatText(state) + "  " + argumentOf(state) + "\n";
        if (!state.problem.empty())
            text += "    " + state.problem + "\n";
    }
    return text;
}

std::string foundAsJson(std::span<const FoundState> states)
{
    if (states.empty())
        return "[]\n";
    std::string text = "[";
    const char* separator = "\n";
    for (const FoundState& state : states) {
        text += separator;
        text += "  {\n    \"path\": " + jsonString(argumentOf(state)) + ",\n    " +
                (state.slot.empty() ? "" : "\"slot\": " + jsonString(state.slot) + ",\n    ") + "\"time\": " +
                jsonString(localIsoTime(state.modified)) + ",\n    " +
                (state.problem.empty() ? "\"format\": " + jsonString(state.format.displayName())
                                       : "\"error\": " + jsonString(state.problem)) +
                "\n  }";
        separator = ",\n";
    }
    return text + "\n]\n";
}

ExitStatus runFind(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> folders = command.paths;
    if (folders.empty()) {
        for (const StateFolder& folder : emulatorStateFolders())
            folders.push_back(folder.path);
    }
    bool allFound = true;
    for (const std::string& folder : command.paths) {
        if (const std::string problem = folderProblem(folder); !problem.empty()) {
            err << kProgramName << ": " << folder << ": " << problem << "\n";
            allFound = false;
        }
    }
    if (!allFound)
        return ExitStatus::FileError;

    const std::vector<FoundState> states = findStates(folders);
    if (command.json) {
        out << foundAsJson(states);
    } else if (folders.empty()) {
        out << "No save states found: none of the emulators' state folders exists on this machine.\n";
    } else if (states.empty()) {
        out << "No save states found in";
        for (std::size_t i = 0; i < folders.size(); ++i)
            out << (i == 0 ? " " : ", ") << folders[i];
        out << ".\n";
    } else {
        out << foundAsText(states);
    }
    return ExitStatus::Success;
}

} // namespace quelmar::cli
