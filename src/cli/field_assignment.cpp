// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_assignment.h"

#include "state/spell_list.h"

#include <algorithm>

namespace quelmar::cli {

namespace {

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Longest digit string worth reading: every field's range has at most ten
// digits, and more than this could overflow the reading itself.
constexpr std::size_t kMaxDigits = 18;

// The spell code for a list entry's exact text, e.g. "24-Heal 1".
std::optional<std::uint8_t> spellCodeForEntry(std::string_view text)
{
    for (const SpellEntry& entry : spellList()) {
        if (entry.text == text)
            return entry.code;
    }
    return std::nullopt;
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

std::optional<FieldEdit> spellEdit(const Field& field, const std::string& value, std::string& error)
{
    std::optional<std::uint8_t> code = spellCodeForEntry(value);
    if (!code) {
        const std::optional<std::int64_t> number = strictWholeNumber(value);
        if (number && *number >= 0 && *number <= 255)
            code = static_cast<std::uint8_t>(*number);
    }
    if (!code) {
        error = field.name + ": " + quoted(value) +
                " is neither a spell code from 0 to 255 nor an entry of the spell list such as \"24-Heal 1\"";
        return std::nullopt;
    }
    // An entry's text would give back its code, but codes of 100 and above
    // do not survive the editor's two-character reading; the kept code of an
    // "Unknown" slot is written exactly, whatever it is.
    return FieldEdit{&field, std::string(kUnknownSpellText), *code};
}

std::optional<FieldEdit> numberEdit(const Field& field, const std::string& value, std::string& error)
{
    const ValueRange range = valueRange(field.kind);
    const std::optional<std::int64_t> number = strictWholeNumber(value);
    if (!number || *number < range.low || *number > range.high) {
        error = field.name + ": " + quoted(value) + " is not a whole number from " + std::to_string(range.low) +
                " to " + std::to_string(range.high);
        return std::nullopt;
    }
    return FieldEdit{&field, std::to_string(*number), std::nullopt};
}

} // namespace

std::optional<std::int64_t> strictWholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Leading zeros add nothing, however many there are: "000000000000000000000000042" is 42.
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    if (text.size() > kMaxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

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
