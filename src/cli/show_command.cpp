// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "show_command.h"

#include "usage_text.h"
#include "state/load_state.h"
#include "state/spell_list.h"

#include <ostream>

namespace quelmar::cli {

namespace {

std::string spellText(std::int64_t code)
{
    const std::optional<int> index = spellIndexForCode(static_cast<std::uint8_t>(code));
    return std::string(index ? spellList()[static_cast<std::size_t>(*index)].text : kUnknownSpellText);
}

} // namespace

std::string valuesAsText(const StateValues& values)
{
    std::string text;
    for (const FieldValue& value : values.fields) {
        text += value.field->name + "=" + std::to_string(value.value);
        if (value.field->kind == FieldKind::SpellCode)
            text += " (" + spellText(value.value) + ")";
        text += "\n";
    }
    return text;
}

std::string valuesAsJson(const StateValues& values)
{
    // Field names are plain ASCII without quotes or backslashes, so they
    // need no escaping.
    std::string text = "{";
    const char* separator = "\n";
    for (const FieldValue& value : values.fields) {
        text += separator;
        text += "  \"" + value.field->name + "\": " + std::to_string(value.value);
        separator = ",\n";
    }
    text += "\n}\n";
    return text;
}

ExitStatus runShow(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    const LoadResult loaded = loadState(command.path);
    if (!loaded.ok()) {
        err << kProgramName << ": " << loaded.error->path << ": " << loaded.error->reason << "\n";
        return ExitStatus::FileError;
    }
    out << (command.json ? valuesAsJson(loaded.values) : valuesAsText(loaded.values));
    return ExitStatus::Success;
}

} // namespace quelmar::cli
