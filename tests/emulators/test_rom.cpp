// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_rom.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace quelmar::emu {

namespace {

constexpr std::array<PatternRun, 6> kPattern = {{
    {0x1DC3, 0x11, 32}, // Character 1's record after its level
    {0x1E23, 0x21, 32}, // Character 2's record after its level
    {0x1E85, 0x31, 8},  // the three enemies, after each one's low HP byte
    {0x1F05, 0x41, 8},
    {0x1F85, 0x51, 8},
    {0x4C01, 0x61, 16}, // the item storage, after its first byte
}};

constexpr std::size_t kRomSize = 32 * 1024;
// In a LoROM cartridge the ROM's first byte answers at $00:8000.
constexpr std::uint16_t kRomBase = 0x8000;
constexpr std::size_t kHeader = 0x7FC0;
constexpr std::size_t kInterruptHandler = 0x7F00;

// The few 65816 instructions the program needs, one function each, so that
// the program below reads like its listing.
class Assembler {
public:
    explicit Assembler(std::vector<std::uint8_t>& rom) : m_rom(rom) {}

    [[nodiscard]] std::uint16_t here() const { return static_cast<std::uint16_t>(kRomBase + m_at); }

    void sei() { put({0x78}); }
    void clc() { put({0x18}); }
    void xce() { put({0xFB}); }
    void rep(std::uint8_t flags) { put({0xC2, flags}); }
    void sep(std::uint8_t flags) { put({0xE2, flags}); }
    void stzAbsolute(std::uint16_t address) { put({0x9C, low(address), high(address)}); }
    void ldxImmediate16(std::uint16_t value) { put({0xA2, low(value), high(value)}); }
    void txa() { put({0x8A}); }
    void adcImmediate8(std::uint8_t value) { put({0x69, value}); }
    void staLongX(std::uint32_t address)
    {
        put({0x9F, low(address), high(address), static_cast<std::uint8_t>(address >> 16)});
    }
    void dex() { put({0xCA}); }
    void bpl(std::uint16_t target) { branch(0x10, target); }
    void bra(std::uint16_t target) { branch(0x80, target); }

private:
    static std::uint8_t low(std::uint32_t value) { return static_cast<std::uint8_t>(value); }
    static std::uint8_t high(std::uint32_t value) { return static_cast<std::uint8_t>(value >> 8); }

    void put(std::initializer_list<std::uint8_t> bytes)
    {
        for (const std::uint8_t byte : bytes)
            m_rom.at(m_at++) = byte;
    }

    void branch(std::uint8_t opcode, std::uint16_t target)
    {
        const int displacement = target - (here() + 2);
        if (displacement < -128 || displacement > 127)
            throw std::logic_error("branch out of reach");
        put({opcode, static_cast<std::uint8_t>(displacement)});
    }

    std::vector<std::uint8_t>& m_rom;
    std::size_t m_at = 0;
};

// Native mode with an 8-bit accumulator and 16-bit index registers; each
// run is a loop that counts X down and stores first + X at the run's start + X.
void assembleProgram(std::vector<std::uint8_t>& rom)
{
    Assembler code(rom);
    code.sei();
    code.clc();
    code.xce();
    code.rep(0x10);
    code.sep(0x20);
    code.stzAbsolute(0x4200); // no NMI, no timer interrupts: nothing but the loop below runs
    for (const PatternRun& run : kPattern) {
        code.ldxImmediate16(static_cast<std::uint16_t>(run.length - 1));
        const std::uint16_t loop = code.here();
        code.txa();
        code.clc();
        code.adcImmediate8(run.first);
        code.staLongX(0x7E0000 + run.wramOffset);
        code.dex();
        code.bpl(loop);
    }
    // Idle for good: the pattern stays as stored, so a state loaded later
    // keeps whatever it brought.
    const std::uint16_t idle = code.here();
    code.bra(idle);
}

void putWord(std::vector<std::uint8_t>& rom, std::size_t at, std::uint16_t value)
{
    rom.at(at) = static_cast<std::uint8_t>(value);
    rom.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

unsigned log2Exact(unsigned value)
{
    unsigned exponent = 0;
    while ((1u << exponent) < value)
        ++exponent;
    if ((1u << exponent) != value)
        throw std::invalid_argument("a cartridge RAM size must be a power of two KiB");
    return exponent;
}

void writeHeader(std::vector<std::uint8_t>& rom, const TestRomOptions& options)
{
    constexpr std::string_view kTitle = "QUELMAR EMULATOR TEST";
    static_assert(kTitle.size() == 21, "the header's title field holds 21 characters");
    std::copy(kTitle.begin(), kTitle.end(), rom.begin() + kHeader);
    rom[kHeader + 0x15] = 0x20; // LoROM, slow ROM
    rom[kHeader + 0x16] = options.sramKib ? 0x02 : 0x00; // ROM + RAM + battery, or ROM only
    rom[kHeader + 0x17] = static_cast<std::uint8_t>(log2Exact(kRomSize / 1024));
    rom[kHeader + 0x18] = static_cast<std::uint8_t>(options.sramKib ? log2Exact(options.sramKib) : 0);
    rom[kHeader + 0x19] = 0x01; // North America: an NTSC console
    rom[kHeader + 0x1A] = 0x00;
    rom[kHeader + 0x1B] = 0x00; // version 1.0

    // Every vector but reset leads to a lone RTI, in both processor modes.
    const auto handler = static_cast<std::uint16_t>(kRomBase + kInterruptHandler);
    rom[kInterruptHandler] = 0x40;
    for (const std::size_t vector : {0x7FE4, 0x7FE6, 0x7FE8, 0x7FEA, 0x7FEE, 0x7FF4, 0x7FF8, 0x7FFA, 0x7FFE})
        putWord(rom, vector, handler);
    putWord(rom, 0x7FFC, kRomBase);

    // The checksum is the 16-bit sum of every byte, taken while the checksum
    // and its complement hold 0x0000 and 0xFFFF; any checksum and its
    // complement add up to the same bytes, so the sum stays right once written.
    putWord(rom, kHeader + 0x1C, 0xFFFF);
    putWord(rom, kHeader + 0x1E, 0x0000);
    std::uint16_t sum = 0;
    for (const std::uint8_t byte : rom)
        sum = static_cast<std::uint16_t>(sum + byte);
    putWord(rom, kHeader + 0x1C, static_cast<std::uint16_t>(~sum));
    putWord(rom, kHeader + 0x1E, sum);
}

} // namespace

std::span<const PatternRun> testPattern()
{
    return kPattern;
}

int patternByteAt(std::uint32_t wramOffset)
{
    for (const PatternRun& run : kPattern) {
        if (wramOffset >= run.wramOffset && wramOffset < run.wramOffset + run.length)
            return static_cast<std::uint8_t>(run.first + (wramOffset - run.wramOffset));
    }
    return -1;
}

std::vector<std::uint8_t> buildTestRom(const TestRomOptions& options)
{
    std::vector<std::uint8_t> rom(kRomSize, 0xFF);
    assembleProgram(rom);
    writeHeader(rom, options);
    return rom;
}

void writeTestRom(const std::string& path, const TestRomOptions& options)
{
    const std::vector<std::uint8_t> rom = buildTestRom(options);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the test ROM to " + path);
}

} // namespace quelmar::emu
