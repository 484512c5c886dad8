// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "diff_command.h"

#include "file_messages.h"
#include "show_command.h"
#include "state/formats/state_argument.h"
#include "state/formats/load_state.h"

#include <ostream>

namespace quelmar::cli {

std::string changesAsText(std::span<const FieldChange> changes)
{
    std::string text;
    for (const FieldChange& change : changes) {
        text += change.field->name + ": " + shownValue(*change.field, change.from) + " -> " +
                shownValue(*change.field, change.to) + "\n";
    }
    return text;
}

std::string changesAsJson(std::span<const FieldChange> changes)
{
    if (changes.empty())
        return "{}\n";
    std::string text = "{";
    const char* separator = "\n";
    for (const FieldChange& change : changes) {
        text += separator;
        text += "  \"" + change.field->name + "\": [" + std::to_string(change.from) + ", " +
                std::to_string(change.to) + "]";
        separator = ",\n";
    }
    text += "\n}\n";
    return text;
}

ExitStatus runDiff(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    std::vector<LoadResult> loaded;
    bool allLoaded = true;
    for (const std::string& path : command.paths) {
        const StateArgument argument = splitStateArgument(path);
        if (!repairBeforeUse(argument.path, err)) {
            loaded.emplace_back();
            allLoaded = false;
            continue;
        }
        loaded.push_back(loadState(argument.path, kDefaultLockWait, argument.slot));
        if (const std::optional<FileError>& error = loaded.back().error) {
            reportFileError(*error, err);
            allLoaded = false;
        }
    }
    if (!allLoaded)
        return ExitStatus::Trouble;
    const std::vector<FieldChange> changes = changedFields(loaded.at(0).values, loaded.at(1).values);
    out << (command.json ? changesAsJson(changes) : changesAsText(changes));
    return changes.empty() ? ExitStatus::Same : ExitStatus::Different;
}

} // namespace quelmar::cli
