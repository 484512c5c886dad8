// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// make-test-rom: writes the emulator tests' ROM to a file, to try it by hand
// in an emulator. The tests build their own copies as they run.
//
//   make-test-rom OUT.sfc [--sram-kib=8]
#include "test_rom.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    quelmar::emu::TestRomOptions options;
    std::string out;
    bool understood = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--sram-kib=") && argument.size() > 11
            && argument.find_first_not_of("0123456789", 11) == std::string::npos)
            options.sramKib = static_cast<unsigned>(std::stoul(argument.substr(11)));
        else if (out.empty() && !argument.starts_with("--"))
            out = argument;
        else
            understood = false;
    }
    if (!understood || out.empty()) {
        std::cerr << "usage: make-test-rom OUT.sfc [--sram-kib=8]\n";
        return 2;
    }
    try {
        quelmar::emu::writeTestRom(out, options);
    } catch (const std::exception& error) {
        std::cerr << "make-test-rom: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
