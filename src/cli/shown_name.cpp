// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shown_name.h"

#include "utf8_text.h"

#include <cstdio>

namespace quelmar::cli {

namespace {

// Whether a step of the text may not go to a terminal as it is.
bool isEscaped(const Utf8Step& step)
{
    return !step.valid || step.character < 0x20 || (step.character >= 0x7F && step.character <= 0x9F);
}

bool needsEscaping(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8StepAt(text, at);
        if (isEscaped(step))
            return true;
        at += step.length;
    }
    return false;
}

std::string octal(unsigned char byte)
{
    switch (byte) {
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "\\%03o", static_cast<unsigned>(byte));
    return text;
}

} // namespace

std::string shownPath(std::string_view path)
{
    if (!needsEscaping(path))
        return std::string(path);
    // Plain runs in single quotes, each byte to escape in $'...', as the
    // shell-escape style of ls writes them.
    std::string shown;
    bool quoted = false;
    for (std::size_t at = 0; at < path.size();) {
        const Utf8Step step = utf8StepAt(path, at);
        if (isEscaped(step)) {
            if (quoted)
                shown += '\'';
            quoted = false;
            shown += "$'";
            for (std::size_t i = 0; i < step.length; ++i)
                shown += octal(static_cast<unsigned char>(path[at + i]));
            shown += '\'';
        } else {
            if (!quoted)
                shown += '\'';
            quoted = true;
            if (path[at] == '\'')
                shown += "'\\''";
            else
                shown.append(path.substr(at, step.length));
        }
        at += step.length;
    }
    if (quoted)
        shown += '\'';
    return shown;
}

std::string shownText(std::string_view text)
{
    if (!needsEscaping(text))
        return std::string(text);
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8StepAt(text, at);
        if (isEscaped(step)) {
            for (std::size_t i = 0; i < step.length; ++i)
                shown += octal(static_cast<unsigned char>(text[at + i]));
        } else {
            shown.append(text.substr(at, step.length));
        }
        at += step.length;
    }
    return shown;
}

} // namespace quelmar::cli
