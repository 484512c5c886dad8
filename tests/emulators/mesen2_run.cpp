// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// mesen2-run: drives Mesen 2's emulation core (MesenCore.so) through the C
// functions its own interface calls, headless, so that the tests can make
// real .mss states and see what the real emulator makes of ours. Each run is
// a process of its own: a core that crashes on a state takes only this
// program down, and every run starts from a fresh power-on.
//
//   mesen2-run CORE ROM HOME [--load=STATE] --save=STATE --until=OFFSET:BYTE[,...]
//              [--within=SECONDS]
//
// Starts the emulator with HOME as its home folder, loads ROM and, when the
// core runs, loads STATE. The emulation runs on the core's own thread, so
// there is no frame to count: the program saves the state again and again,
// reads the work RAM from each save with the editor's own reader, and keeps
// the first save in which every OFFSET (from $7E0000) holds its BYTE, which
// only a core that ran the ROM's program far enough can have written. Exit
// status: 0 done, 1 failed (the core, the ROM, or no such save within
// SECONDS, 20 by default), 2 bad command line.
#include "state/formats/load_state.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The core's entry points, as its interface declares them.
struct Core {
    void (*initDll)() = nullptr;
    void (*initializeEmu)(const char* home, void* window, void* viewer, bool softwareRenderer, bool noAudio,
                          bool noVideo, bool noInput) = nullptr;
    bool (*loadRom)(char* rom, char* patch) = nullptr;
    bool (*isRunning)() = nullptr;
    void (*saveStateFile)(char* path) = nullptr;
    void (*loadStateFile)(char* path) = nullptr;
    void (*stop)() = nullptr;
    void (*release)() = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        std::cerr << "mesen2-run: the core has no " << name << "\n";
    return function != nullptr;
}

bool openCore(const std::string& path, Core& core)
{
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::cerr << "mesen2-run: " << ::dlerror() << "\n";
        return false;
    }
    return resolve(library, "InitDll", core.initDll) && resolve(library, "InitializeEmu", core.initializeEmu) &&
           resolve(library, "LoadRom", core.loadRom) && resolve(library, "IsRunning", core.isRunning) &&
           resolve(library, "SaveStateFile", core.saveStateFile) &&
           resolve(library, "LoadStateFile", core.loadStateFile) && resolve(library, "Stop", core.stop) &&
           resolve(library, "Release", core.release);
}

struct Options {
    std::string core, rom, home, load, save;
    std::map<std::uint32_t, std::uint8_t> until;
    std::chrono::seconds within = 20s;
};

bool parse(int argc, char** argv, Options& options)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const std::string& name) {
            return argument.rfind(name, 0) == 0 ? argument.substr(name.size()) : std::string();
        };
        if (!value("--load=").empty()) {
            options.load = value("--load=");
        } else if (!value("--save=").empty()) {
            options.save = value("--save=");
        } else if (!value("--within=").empty()) {
            options.within = std::chrono::seconds(std::stoi(value("--within=")));
        } else if (!value("--until=").empty()) {
            std::istringstream list(value("--until="));
            std::string pair;
            while (std::getline(list, pair, ',')) {
                const std::size_t colon = pair.find(':');
                if (colon == std::string::npos)
                    return false;
                options.until[static_cast<std::uint32_t>(std::stoul(pair.substr(0, colon), nullptr, 0))] =
                    static_cast<std::uint8_t>(std::stoul(pair.substr(colon + 1), nullptr, 0));
            }
        } else if (argument.rfind("--", 0) == 0) {
            return false;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 3 || options.save.empty() || options.until.empty())
        return false;
    options.core = positional[0];
    options.rom = positional[1];
    options.home = positional[2];
    return true;
}

// What the save holds at the offsets, for the message when it never matches.
std::string seen(const quelmar::GameMemoryResult& read, const std::map<std::uint32_t, std::uint8_t>& until)
{
    if (!read.ok())
        return read.error->reason;
    std::ostringstream text;
    for (const auto& [offset, byte] : until)
        text << std::hex << " $" << offset << "=" << static_cast<int>(read.memory.at(offset)) << " (want "
             << static_cast<int>(byte) << ")";
    return text.str();
}

bool holds(const quelmar::GameMemoryResult& read, const std::map<std::uint32_t, std::uint8_t>& until)
{
    if (!read.ok())
        return false;
    for (const auto& [offset, byte] : until) {
        if (offset >= read.memory.size() || read.memory[offset] != byte)
            return false;
    }
    return true;
}

int run(const Options& options)
{
    Core core;
    if (!openCore(options.core, core))
        return 1;
    core.initDll();
    // All four flags: a software renderer, no audio, no video, no input.
    core.initializeEmu(options.home.c_str(), nullptr, nullptr, true, true, true, true);
    std::string rom = options.rom;
    if (!core.loadRom(rom.data(), nullptr)) {
        std::cerr << "mesen2-run: the core did not load " << rom << "\n";
        core.release();
        return 1;
    }
    const Clock::time_point deadline = Clock::now() + options.within;
    while (!core.isRunning() && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    int status = 1;
    if (!core.isRunning()) {
        std::cerr << "mesen2-run: the emulation did not start\n";
    } else {
        if (!options.load.empty()) {
            std::string load = options.load;
            core.loadStateFile(load.data());
        }
        std::string part = options.save + ".part";
        quelmar::GameMemoryResult read;
        while (status != 0 && Clock::now() < deadline) {
            std::filesystem::remove(part);
            core.saveStateFile(part.data());
            read = quelmar::readGameMemory(part);
            if (holds(read, options.until)) {
                std::filesystem::rename(part, options.save);
                status = 0;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        if (status != 0)
            std::cerr << "mesen2-run: no save held the bytes within " << options.within.count()
                      << " s; the last one:" << seen(read, options.until) << "\n";
    }
    core.stop();
    core.release();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: mesen2-run CORE ROM HOME [--load=STATE] --save=STATE --until=OFFSET:BYTE[,...] "
                     "[--within=SECONDS]\n";
        return 2;
    }
    return run(options);
}
