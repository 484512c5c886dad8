// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "show_command.h"

#include "file_messages.h"
#include "json_text.h"
#include "shown_name.h"
#include "state/formats/state_argument.h"
#include "state/formats/load_state.h"
#include "state/game/spell_list.h"

#include <ostream>

namespace quelmar::cli {

namespace {

std::string spellText(std::int64_t code)
{
    const std::optional<int> index = spellIndexForCode(static_cast<std::uint8_t>(code));
    return std::string(index ? spellList()[static_cast<std::size_t>(*index)].text : kUnknownSpellText);
}

// The format and values as a JSON object whose members stand `indent`
// spaces in and whose closing brace stands two spaces less, without a final
// line end.
std::string jsonObject(const ShownFile& file, const std::string& indent)
{
    // Field names are plain ASCII without quotes or backslashes, so they
    // need no escaping.
    std::string text = "{\n" + indent + "\"format\": " + jsonString(file.format.displayName());
    if (!file.slot.empty())
        text += ",\n" + indent + "\"slot\": " + jsonString(file.slot);
    for (const FieldValue& value : file.values.fields)
        text += ",\n" + indent + "\"" + value.field->name + "\": " + std::to_string(value.value);
    text += "\n" + indent.substr(2) + "}";
    return text;
}

} // namespace

std::string shownValue(const Field& field, std::int64_t value)
{
    std::string text = std::to_string(value);
    if (field.kind == FieldKind::SpellCode)
        text += " (" + spellText(value) + ")";
    return text;
}

std::string valuesAsText(const ShownFile& file)
{
    std::string text = "format=" + file.format.displayName() + "\n";
    if (!file.slot.empty())
        text += "slot=" + file.slot + "\n";
    for (const FieldValue& value : file.values.fields)
        text += value.field->name + "=" + shownValue(*value.field, value.value) + "\n";
    return text;
}

std::string valuesAsJson(const ShownFile& file)
{
    return jsonObject(file, "  ") + "\n";
}

std::string filesAsText(std::span<const ShownFile> files)
{
    std::string text;
    for (const ShownFile& file : files) {
        if (!text.empty())
            text += "\n";
        text += "==> " + shownPath(file.path) + " <==\n" + valuesAsText(file);
    }
    return text;
}

std::string filesAsJson(std::span<const ShownFile> files)
{
    std::string text = "{";
    const char* separator = "\n";
    for (const ShownFile& file : files) {
        text += separator;
        text += "  " + jsonString(file.path) + ": " + jsonObject(file, "    ");
        separator = ",\n";
    }
    text += "\n}\n";
    return text;
}

ExitStatus runShow(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    // Every file is loaded before anything is printed, so that a script
    // never reads half an answer as a whole one.
    std::vector<ShownFile> files;
    bool allLoaded = true;
    for (const std::string& path : command.paths) {
        const StateArgument argument = splitStateArgument(path);
        if (!repairBeforeUse(argument.path, err)) {
            allLoaded = false;
            continue;
        }
        LoadResult loaded = loadState(argument.path, kDefaultLockWait, argument.slot);
        if (!loaded.ok()) {
            reportFileError(*loaded.error, err);
            allLoaded = false;
            continue;
        }
        files.push_back({path, std::move(loaded.format), std::move(loaded.values), std::move(loaded.slot)});
    }
    if (!allLoaded)
        return ExitStatus::FileError;
    if (files.size() == 1)
        out << (command.json ? valuesAsJson(files.front()) : valuesAsText(files.front()));
    else
        out << (command.json ? filesAsJson(files) : filesAsText(files));
    return ExitStatus::Success;
}

} // namespace quelmar::cli
