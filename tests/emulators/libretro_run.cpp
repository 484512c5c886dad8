// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libretro-run: a minimal libretro front end for the tests. It loads a core
// and a ROM, runs frames, and saves or loads the core's own state, so that
// the tests can make real states and see what the real core makes of ours.
// Each run is a process of its own: a core that crashes on a state takes
// only this program down, and every run starts from a fresh power-on.
//
//   libretro-run CORE ROM [--frames=N] [--fill-before-load=BYTE] [--load=STATE]
//                [--frames-after-load=N] [--save=STATE] [--wram=FILE]
//                [--core-option=KEY:VALUE] [--verbose]
//
// In that order: run N frames (default 1), fill work RAM with BYTE (so that
// whatever it holds after the load came from the state), load STATE, run
// more frames, save the state, write work RAM. --core-option answers the
// core's question for one of its options (bsnes_ppu_fast:OFF). Prints the sizes of the
// core's regions as NAME=VALUE lines. Exit status: 0 done, 1 failed,
// 2 bad command line, 3 the core refused the state.
#include "libretro_api.h"
#include "libretro_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRefusedState = 3;

struct Options {
    std::string core;
    std::string rom;
    std::map<std::string, std::string> values; // "--name=value" without the dashes
    bool verbose = false;

    [[nodiscard]] std::string value(const std::string& name) const
    {
        const auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }
    [[nodiscard]] int count(const std::string& name, int fallback) const
    {
        const std::string text = value(name);
        return text.empty() ? fallback : std::stoi(text);
    }
};

Options parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument.starts_with("--") && argument.find('=') != std::string::npos) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(2, equals - 2);
            static const char* const known[] = {"frames", "fill-before-load", "load", "frames-after-load", "save",
                                                "wram", "core-option"};
            if (std::find(std::begin(known), std::end(known), name) == std::end(known))
                throw std::invalid_argument("unknown option " + argument);
            options.values[name] = argument.substr(equals + 1);
        } else if (!argument.starts_with("--")) {
            positional.push_back(argument);
        } else {
            throw std::invalid_argument("unknown option " + argument);
        }
    }
    if (positional.size() != 2)
        throw std::invalid_argument("usage: libretro-run CORE ROM [options]");
    options.core = positional[0];
    options.rom = positional[1];
    return options;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeWram(quelmar::emu::LibretroCore& core, const std::string& path)
{
    const std::span<std::uint8_t> wram = core.memory(RETRO_MEMORY_SYSTEM_RAM);
    if (wram.empty())
        throw std::runtime_error("the core shows no system RAM");
    writeFile(path, wram);
}

int run(const Options& options)
{
    const std::string option = options.value("core-option");
    const std::size_t colon = option.find(':');
    if (!option.empty() && colon == std::string::npos)
        throw std::invalid_argument("--core-option takes KEY:VALUE");
    if (!option.empty())
        quelmar::emu::answerCoreOption(option.substr(0, colon), option.substr(colon + 1));
    quelmar::emu::LibretroCore core(options.core, options.verbose);
    core.loadGame(options.rom);
    std::cout << "system_ram_size=" << core.memory(RETRO_MEMORY_SYSTEM_RAM).size() << '\n'
              << "save_ram_size=" << core.memory(RETRO_MEMORY_SAVE_RAM).size() << '\n';

    core.runFrames(options.count("frames", 1));
    if (const std::string fill = options.value("fill-before-load"); !fill.empty()) {
        const std::span<std::uint8_t> wram = core.memory(RETRO_MEMORY_SYSTEM_RAM);
        std::fill(wram.begin(), wram.end(), static_cast<std::uint8_t>(std::stoi(fill, nullptr, 0)));
    }
    if (const std::string path = options.value("load"); !path.empty()) {
        if (!core.unserialize(readFile(path))) {
            std::cerr << "libretro-run: the core refused the state " << path << '\n';
            return kRefusedState;
        }
        core.runFrames(options.count("frames-after-load", 0));
    }
    if (const std::string path = options.value("save"); !path.empty()) {
        const std::vector<std::uint8_t> state = core.serialize();
        std::cout << "serialize_size=" << state.size() << '\n';
        writeFile(path, state);
    }
    if (const std::string path = options.value("wram"); !path.empty())
        writeWram(core, path);
    std::cout.flush();
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "libretro-run: " << error.what() << '\n';
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "libretro-run: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
