// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "json_text.h"

#include "utf8_text.h"

#include <cstdio>

namespace quelmar::cli {

namespace {

void appendEscape(std::string& text, unsigned unit)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
    text += escaped;
}

} // namespace

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8StepAt(text, at);
        at += step.length;
        if (!step.valid) {
            appendEscape(quoted, 0xDC00 | static_cast<unsigned char>(text[at - 1]));
        } else if (step.character == '"' || step.character == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(step.character);
        } else if (step.character < 0x20 || (step.character >= 0x7F && step.character <= 0x9F)) {
            // Control characters, C1 included, never reach a terminal raw.
            appendEscape(quoted, step.character);
        } else {
            quoted.append(text.substr(at - step.length, step.length));
        }
    }
    return quoted + "\"";
}

} // namespace quelmar::cli
