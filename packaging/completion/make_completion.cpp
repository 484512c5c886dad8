// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the bash completion script from its template, with the field names
// taken from the core's field map, so that completion offers exactly the
// names quelmar-state accepts, in the order `show` lists them.
// Usage: make-completion TEMPLATE OUTPUT
#include "state/field_map.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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

    std::string script = text.str();
    const std::string placeholder = "@QUELMAR_FIELD_NAMES@";
    const std::size_t at = script.find(placeholder);
    if (at == std::string::npos) {
        std::cerr << "make-completion: " << argv[1] << " has no " << placeholder << "\n";
        return 1;
    }
    script.replace(at, placeholder.size(), names);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::cerr << "make-completion: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
