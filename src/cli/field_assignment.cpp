// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_assignment.h"

#include "state/game/field_description.h"
#include "state/game/number_text.h"

#include <algorithm>

namespace quelmar::cli {

namespace {

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Why a request-only field cannot take a value, and what to use instead.
std::string requestOnlyHint(const Field& field)
{
    switch (field.kind) {
    case FieldKind::Experience:
        return "takes no value; use --max-exp=" + std::to_string(field.index + 1);
    case FieldKind::KillMarker:
        return "takes no value; use --kill=" + std::to_string(field.index + 1);
    default:
        return "takes no value; use --fill-items";
    }
}

// A spell slot takes what the editor's slot takes, by the core's one rule.
std::optional<FieldEdit> spellEdit(const Field& field, const std::string& value, std::string& error)
{
    FieldEdit edit{&field, value, std::nullopt};
    const ConvertedField converted = convertFieldText(edit);
    if (!converted.ok()) {
        error = field.name + ": " + converted.refusal;
        return std::nullopt;
    }
    return edit;
}

// A number must be written out whole; whether it fits is the core's to say,
// in the same words as the editor's.
std::optional<FieldEdit> numberEdit(const Field& field, const std::string& value, std::string& error)
{
    const ValueRange range = valueRange(field.kind);
    const std::optional<std::int64_t> number = plainWholeNumber(value);
    if (!number) {
        error = field.name + ": " + quoted(value) + " is not a whole number from " + std::to_string(range.low) +
                " to " + std::to_string(range.high);
        return std::nullopt;
    }
    // The core's own conversion decides, as it will in the save: the
    // command line refuses exactly what the core would, never less.
    FieldEdit edit{&field, std::to_string(*number), std::nullopt};
    if (!convertFieldText(edit).ok()) {
        error = field.name + ": " + outOfRangeText(value, static_cast<double>(*number), range);
        return std::nullopt;
    }
    return edit;
}

} // namespace

ReadAssignments readAssignments(std::span<const Assignment> assignments)
{
    ReadAssignments result;
    std::vector<const Field*> named;
    for (const Assignment& assignment : assignments) {
        const Field* field = findFieldByName(assignment.name);
        if (!field) {
            result.errors.push_back(quoted(assignment.name) +
                                    " is not a field; \"quelmar-state --help\" lists the fields");
            continue;
        }
        if (std::ranges::find(named, field) != named.end()) {
            result.errors.push_back(field->name + ": named twice");
            continue;
        }
        named.push_back(field);
        if (field->access != FieldAccess::ReadWrite) {
            result.errors.push_back(field->name + ": " + requestOnlyHint(*field));
            continue;
        }
        std::string error;
        std::optional<FieldEdit> edit = field->kind == FieldKind::SpellCode
                                            ? spellEdit(*field, assignment.value, error)
                                            : numberEdit(*field, assignment.value, error);
        if (edit)
            result.edits.push_back(std::move(*edit));
        else
            result.errors.push_back(std::move(error));
    }
    if (!result.errors.empty())
        result.edits.clear();
    return result;
}

} // namespace quelmar::cli
