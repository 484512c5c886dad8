// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the bash completion script from its template, with the field names
// taken from the core's field map, so that completion offers exactly the
// names quelmar-state accepts, in the order `show` lists them, and the save
// states' names from the core's list of the emulators' file names.
// Usage: make-completion TEMPLATE OUTPUT
#include "state/game/field_map.h"
#include "state/formats/state_format.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: make-completion TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "make-completion: cannot read " << argv[1] << "\n";
        return 1;
    }

    std::string names;
    for (const quelmar::Field* field : quelmar::loadOrder())
        names += (names.empty() ? "" : " ") + field->name;

    // _filedir takes an extended pattern of what follows the last dot:
    // "*.zs[1-9]" becomes "zs[1-9]", "*.state.auto" "state.auto".
    std::string extensions;
    for (const quelmar::StateFileFilter& filter : quelmar::stateFileFilters()) {
        for (const std::string_view pattern : filter.patterns)
            extensions += (extensions.empty() ? "" : "|") + std::string(pattern.substr(2));
    }

    std::string script = text.str();
    for (const auto& [placeholder, value] : {std::pair<std::string, std::string>{"@QUELMAR_FIELD_NAMES@", names},
                                              {"@QUELMAR_STATE_EXTENSIONS@", "@(" + extensions + ")"}}) {
        const std::size_t at = script.find(placeholder);
        if (at == std::string::npos) {
            std::cerr << "make-completion: " << argv[1] << " has no " << placeholder << "\n";
            return 1;
        }
        script.replace(at, placeholder.size(), value);
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::cerr << "make-completion: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
