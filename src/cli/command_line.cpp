// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include <algorithm>

namespace quelmar::cli {

namespace {

ParsedCommandLine refused(std::string reason)
{
    return {std::nullopt, std::move(reason), {}, std::nullopt};
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

ParsedCommandLine only(Action action)
{
    CommandLine command;
    command.action = action;
    return {std::move(command), {}, {}, std::nullopt};
}

bool isOption(std::string_view arg)
{
    return arg.size() > 1 && arg.front() == '-';
}

// "--kill=1,3": sets flags[0] and flags[2]. Numbers count from 1, the way
// the editor's pages and labels count characters and enemies.
std::string readNumberList(std::string_view option, std::string_view list, std::span<bool> flags,
                           std::string_view what)
{
    const std::string allowed = flags.size() == 2 ? "1 and 2" : "1, 2 and 3";
    const std::string help = std::string(option) + " takes " + std::string(what) + " numbers " + allowed +
                             ", separated by commas";
    if (list.empty())
        return help + ", for example " + std::string(option) + "=1";
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        const bool isListed = item.size() == 1 && item[0] >= '1' &&
                              item[0] < static_cast<char>('1' + flags.size());
        if (!isListed)
            return help + " (got " + quoted(item) + ")";
        flags[static_cast<std::size_t>(item[0] - '1')] = true;
        if (comma == list.size())
            return {};
        start = comma + 1;
    }
}

// Applies one option of `set`, or says why it cannot.
std::string readSetOption(std::string_view arg, CommandLine& command)
{
    const std::size_t equals = arg.find('=');
    const std::string_view option = arg.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? arg.substr(equals + 1) : std::string_view();
    if (option == "--fill-items") {
        if (hasValue)
            return "--fill-items takes no value";
        command.fillItemStorage = true;
        return {};
    }
    if (option == "--max-exp" || option == "--kill") {
        if (!hasValue)
            return std::string(option) + " needs its list after \"=\", for example " + std::string(option) + "=1,2";
        if (option == "--max-exp")
            return readNumberList(option, value, command.maxExperience, "character");
        return readNumberList(option, value, command.killEnemy, "enemy");
    }
    if (option == "--no-backup") {
        if (hasValue)
            return "--no-backup takes no value";
        command.keepBackup = false;
        return {};
    }
    if (option == "--json")
        return "set has no option --json";
    return "unknown option " + quoted(arg);
}

// The one option of restore: which backup, counted from 1, the newest.
std::string readRestoreOption(std::string_view arg, CommandLine& command)
{
    const std::size_t equals = arg.find('=');
    if (arg.substr(0, equals) != "--from")
        return "restore has no option " + quoted(arg) + "; it takes --from=N";
    std::string_view number = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    const bool isNumber = !number.empty() && number.size() <= 6 &&
                          std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
    if (!isNumber || std::stoul(std::string(number)) == 0)
        return "--from takes the number of a backup as \"quelmar-state backups\" lists it, for example --from=2";
    command.backupNumber = std::stoul(std::string(number));
    return {};
}

// Applies one option of `show`, `diff`, `backups` or `find`, which take only --json.
std::string readJsonOption(std::string_view verb, std::string_view arg, CommandLine& command)
{
    if (arg == "--json") {
        command.json = true;
        return {};
    }
    const std::string_view option = arg.substr(0, arg.find('='));
    if (option == "--max-exp" || option == "--kill" || option == "--fill-items")
        return std::string(verb) + " has no option " + std::string(option);
    return "unknown option " + quoted(arg);
}

} // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args)
{
    for (const std::string_view arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return only(Action::Help);
        if (arg == "--version" || arg == "-v")
            return only(Action::Version);
    }

    std::vector<std::string_view> positionals;
    std::vector<std::string_view> options;
    bool optionsEnded = false;
    for (const std::string_view arg : args) {
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && isOption(arg))
            options.push_back(arg);
        else
            positionals.push_back(arg);
    }

    if (positionals.empty())
        return refused(options.empty() ? "no command given" : "no command given before " + quoted(options.front()));
    CommandLine command;
    const std::string_view verb = positionals.front();
    if (verb == "show")
        command.action = Action::Show;
    else if (verb == "set")
        command.action = Action::Set;
    else if (verb == "diff")
        command.action = Action::Diff;
    else if (verb == "backups")
        command.action = Action::Backups;
    else if (verb == "restore")
        command.action = Action::Restore;
    else if (verb == "find")
        command.action = Action::Find;
    else
        return refused("unknown command " + quoted(verb) +
                       "; the commands are show, set, diff, backups, restore and find");
    if (command.action == Action::Find) {
        // Without folders, find looks where the emulators keep their states.
        for (const std::string_view option : options) {
            if (std::string error = readJsonOption(verb, option, command); !error.empty())
                return refused(std::move(error));
        }
        for (const std::string_view folder : std::span(positionals).subspan(1))
            command.paths.emplace_back(folder);
        return {std::move(command), {}, {}, {}};
    }
    if (positionals.size() < 2)
        return refused(std::string(verb) + (command.action == Action::Diff ? " needs two FILEs" : " needs a FILE"));
    command.path = std::string(positionals[1]);

    bool fromGiven = false;
    // set tells every refused argument at once; the other commands stop at the first.
    std::vector<std::string> setErrors;
    for (const std::string_view option : options) {
        // Two backups named at once: neither is taken for the other.
        if (command.action == Action::Restore && option.substr(0, option.find('=')) == "--from") {
            if (fromGiven)
                return refused("--from is given twice; restore puts back one backup");
            fromGiven = true;
        }
        std::string error = command.action == Action::Set       ? readSetOption(option, command)
                            : command.action == Action::Restore ? readRestoreOption(option, command)
                                                                : readJsonOption(verb, option, command);
        if (!error.empty() && command.action == Action::Set)
            setErrors.push_back(std::move(error));
        else if (!error.empty())
            return refused(std::move(error));
    }

    const auto extras = std::span(positionals).subspan(2);
    if (command.action != Action::Set) {
        const auto files = std::span(positionals).subspan(1);
        if (command.action == Action::Diff && files.size() != 2)
            return refused("diff takes two FILEs, not " + std::to_string(files.size()));
        if ((command.action == Action::Backups || command.action == Action::Restore) && !extras.empty())
            return refused(std::string(verb) + " takes one FILE, but " + quoted(extras.front()) + " follows it");
        for (const std::string_view file : files) {
            // Several files are shown keyed by path; the same path twice
            // would give one JSON object two members of one name.
            if (command.action == Action::Show && std::ranges::count(files, file) > 1)
                return refused("show names " + quoted(file) + " twice");
            command.paths.emplace_back(file);
        }
        return {std::move(command), {}, {}, {}};
    }
    for (const std::string_view arg : extras) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string_view::npos)
            setErrors.push_back(quoted(arg) + " is not NAME=VALUE");
        else if (equals == 0)
            setErrors.push_back(quoted(arg) + " names no field");
        else
            command.assignments.push_back({std::string(arg.substr(0, equals)), std::string(arg.substr(equals + 1))});
    }
    if (!setErrors.empty()) {
        ParsedCommandLine result = refused(std::move(setErrors.front()));
        result.moreErrors.assign(std::make_move_iterator(setErrors.begin() + 1),
                                 std::make_move_iterator(setErrors.end()));
        result.refusedSet = std::move(command);
        return result;
    }
    const bool asksForConstants = std::ranges::any_of(command.maxExperience, std::identity()) ||
                                  std::ranges::any_of(command.killEnemy, std::identity()) ||
                                  command.fillItemStorage;
    if (command.assignments.empty() && !asksForConstants)
        return refused("set needs at least one NAME=VALUE, --max-exp, --kill or --fill-items");
    return {std::move(command), {}, {}, {}};
}

} // namespace quelmar::cli
