// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A tiny cartridge for the real emulators: a few hand-assembled 65816
// instructions store a known pattern into work RAM and then loop, so that
// every state an emulator writes of it holds bytes we can find and name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmar::emu {

/// The size of the console's work RAM (WRAM, $7E0000..$7FFFFF).
inline constexpr std::size_t kWramSize = 128 * 1024;

/// One run of the pattern: `length` bytes from `wramOffset`, counting up from `first`.
struct PatternRun {
    std::uint32_t wramOffset = 0;
    std::uint8_t first = 0;
    std::uint32_t length = 0;
};

/// The runs the ROM stores. Each begins one byte after a field of the game
/// (a character's level, an enemy's hit points, the item storage), so a
/// field's low byte is the emulator's power-on fill and the rest is pattern.
[[nodiscard]] std::span<const PatternRun> testPattern();

/// The byte the pattern puts at `wramOffset`, or -1 where it puts nothing.
[[nodiscard]] int patternByteAt(std::uint32_t wramOffset);

/// What goes into the cartridge.
struct TestRomOptions {
    /// Battery-backed cartridge RAM declared in the header, in KiB (0, or a power of two).
    unsigned sramKib = 0;
};

/// The 32 KiB LoROM image: program, vectors and a header whose checksum is valid.
[[nodiscard]] std::vector<std::uint8_t> buildTestRom(const TestRomOptions& options = {});

/// Writes buildTestRom(options) to `path`; throws std::runtime_error when it cannot.
void writeTestRom(const std::string& path, const TestRomOptions& options = {});

} // namespace quelmar::emu
