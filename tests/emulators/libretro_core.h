// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A libretro core loaded with dlopen and driven the way a front end drives
// it: load the game, run frames, serialize and unserialize, look at memory.
// No picture, no sound, no input: the tests need none of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quelmar::emu {

/// Makes the front end answer the core's question for option `key` with
/// `value`; every other option keeps the core's default. Call it before the
/// core is opened: cores read their options while they load a game.
void answerCoreOption(std::string key, std::string value);

class LibretroCore {
public:
    /// Opens the core and initialises it; throws std::runtime_error when it cannot.
    /// The libretro callbacks have no context pointer, so a process holds one core.
    explicit LibretroCore(const std::string& corePath, bool verbose = false);
    ~LibretroCore();
    LibretroCore(const LibretroCore&) = delete;
    LibretroCore& operator=(const LibretroCore&) = delete;

    /// Loads the ROM at `romPath` (the core gets its path and its bytes).
    void loadGame(const std::string& romPath);
    /// Runs `count` frames of emulation as fast as the core can.
    void runFrames(int count);

    /// The core's save state of the running game.
    [[nodiscard]] std::vector<std::uint8_t> serialize();
    /// Hands `state` to the core; false when the core refuses it.
    [[nodiscard]] bool unserialize(const std::vector<std::uint8_t>& state);

    /// The core's own memory region (RETRO_MEMORY_*), empty when it has none.
    [[nodiscard]] std::span<std::uint8_t> memory(unsigned region);

private:
    struct Api;

    void* m_library = nullptr;
    std::unique_ptr<Api> m_api;
    std::vector<std::uint8_t> m_rom;
    std::string m_romPath;
    bool m_gameLoaded = false;
};

} // namespace quelmar::emu
