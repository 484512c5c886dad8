// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The test ROM's header, read back the way an emulator's cartridge check
// reads it. That the program stores the pattern is the emulator tests' job:
// only a real emulator can say so.
#include "row_names.h"
#include "test_rom.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using quelmar::emu::buildTestRom;
using quelmar::emu::TestRomOptions;

constexpr std::size_t kHeader = 0x7FC0;

unsigned word(const std::vector<std::uint8_t>& rom, std::size_t at)
{
    return rom.at(at) | (rom.at(at + 1) << 8);
}

struct HeaderRow {
    const char* name;
    unsigned sramKib;
    std::uint8_t cartridgeType;
    std::uint8_t sramSizeCode;
};

const HeaderRow kHeaderRows[] = {
    {"rom_only", 0, 0x00, 0},
    {"sram_8kib", 8, 0x02, 3},
    {"sram_32kib", 32, 0x02, 5},
};

class RomHeader : public testing::TestWithParam<HeaderRow> {};

TEST_P(RomHeader, DeclaresALoRomCartridgeWithAValidChecksum)
{
    const HeaderRow& row = GetParam();
    const std::vector<std::uint8_t> rom = buildTestRom(TestRomOptions{row.sramKib});
    ASSERT_EQ(rom.size(), 32u * 1024);

    EXPECT_EQ(rom[kHeader + 0x15], 0x20) << "map mode: LoROM";
    EXPECT_EQ(rom[kHeader + 0x16], row.cartridgeType);
    EXPECT_EQ(rom[kHeader + 0x17], 5) << "ROM size: 2^5 KiB";
    EXPECT_EQ(rom[kHeader + 0x18], row.sramSizeCode);
    EXPECT_EQ(word(rom, 0x7FFC), 0x8000u) << "reset vector: the first byte of the ROM";

    unsigned sum = 0;
    for (const std::uint8_t byte : rom)
        sum += byte;
    EXPECT_EQ(word(rom, kHeader + 0x1E), sum & 0xFFFF) << "checksum";
    EXPECT_EQ(word(rom, kHeader + 0x1C) ^ word(rom, kHeader + 0x1E), 0xFFFFu) << "complement";
}

INSTANTIATE_TEST_SUITE_P(Rows, RomHeader, testing::ValuesIn(kHeaderRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RomHeader, RefusesACartridgeRamSizeTheHeaderCannotSay)
{
    EXPECT_THROW((void)buildTestRom(TestRomOptions{3}), std::invalid_argument);
}

} // namespace
