// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every limit of every container, as a row at the limit and a row one past
// it: a length check that is off by one, or gone, lets a damaged file
// through (or refuses a good one), and only a file right at the edge shows
// it. The files are built here, small and plain, so that each row changes
// exactly the one length it is about.
#include "sample_state.h"
#include "real_states.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quelmar {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRam = 128 * 1024;
constexpr std::size_t kLimit = kMaxDecodedSize; // 4 MiB

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(std::string_view s)
{
    return {s.begin(), s.end()};
}

Bytes le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes filler(std::size_t size)
{
    return Bytes(size, 0x33);
}

// ---------------------------------------------------------------------------
// Snes9x freeze files: a first line, then blocks "NAM:LLLLLL:" and their data.

// A block that says it holds `declared` bytes and holds `actual`.
Bytes block(std::string_view name, std::size_t declared, std::size_t actual)
{
    std::string length = std::to_string(declared);
    length.insert(0, 6 - length.size(), '0');
    return text(std::string(name) + ":" + length + ":") + filler(actual);
}

// The same with the binary length Snes9x writes for blocks of a million bytes or more.
Bytes longBlock(std::string_view name, std::uint32_t length)
{
    const Bytes be = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                      static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    return text(std::string(name) + ":--") + be + text(":") + filler(length);
}

Bytes freeze(std::size_t ram = kRam)
{
    return text("#!s9xsnp:0012\n") + block("NAM", 3, 3) + block("RAM", ram, ram);
}

// A freeze file of exactly `size` bytes: a block after RAM fills it up.
Bytes freezeOfSize(std::size_t size)
{
    const Bytes head = freeze();
    return head + longBlock("PAD", static_cast<std::uint32_t>(size - head.size() - 11));
}

// ---------------------------------------------------------------------------
// mednafen: a 32-byte header with the total length, then sections of entries.

Bytes entry(std::string_view name, std::size_t declared, std::size_t actual)
{
    return Bytes{static_cast<std::uint8_t>(name.size())} + text(name) + le32(static_cast<std::uint32_t>(declared)) +
           filler(actual);
}

Bytes section(std::string_view name, const Bytes& entries, std::ptrdiff_t extraLength = 0)
{
    Bytes header = text(name);
    header.resize(32, 0);
    return header + le32(static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(entries.size()) + extraLength)) +
           entries;
}

Bytes mednafen(const Bytes& sections)
{
    Bytes header = text("MDFNSVST");
    header.resize(32, 0);
    const Bytes file = header + sections;
    const Bytes total = le32(static_cast<std::uint32_t>(file.size()));
    Bytes out = file;
    std::copy(total.begin(), total.end(), out.begin() + 20);
    return out;
}

Bytes wramSection(std::size_t wram = kRam)
{
    return section("SNES", entry("WRAM", wram, wram));
}

// ---------------------------------------------------------------------------
// RetroArch's container: "RASTATE", version 1, then blocks padded to eight bytes.

Bytes retroArch(const Bytes& core, std::size_t declared, bool withEnd)
{
    Bytes out = text("RASTATE") + Bytes{1} + text("MEM ") + le32(static_cast<std::uint32_t>(declared)) + core;
    if (withEnd)
        out = out + Bytes((8 - core.size() % 8) % 8, 0) + text("END ") + le32(0);
    return out;
}

// ---------------------------------------------------------------------------
// bsnes-mercury's blob, bare: its length is the profile's plus the cartridge RAM's.

Bytes bsnesWithCartridgeRam(std::size_t ram)
{
    return test::realState("retroarch/bsnes-mercury-performance_rom.core-data.state") + Bytes(ram, 0);
}

// ---------------------------------------------------------------------------
// ZSNES: the sample, cut.

Bytes zsnesOfLength(std::size_t size)
{
    Bytes bytes = fixture::sampleStateBytes();
    bytes.resize(size);
    return bytes;
}

struct LimitCase {
    const char* name;
    std::function<Bytes()> make;
    const char* refusal; ///< part of the reason; nullptr when the file is accepted
};

const LimitCase kLimitCases[] = {
    // Snes9x: every block must end by the end of the data, RAM must be 128 KiB.
    {"snes9x_last_block_ends_at_the_end", [] { return freeze() + block("XYZ", 10, 10); }, nullptr},
    {"snes9x_last_block_one_byte_past_the_end", [] { return freeze() + block("XYZ", 10, 9); },
     "block XYZ runs past the end"},
    {"snes9x_ram_of_128_kib", [] { return freeze(kRam); }, nullptr},
    {"snes9x_ram_one_byte_short", [] { return freeze(kRam - 1); }, "RAM block holds 131071 bytes"},
    {"snes9x_ram_one_byte_long", [] { return freeze(kRam + 1); }, "RAM block holds 131073 bytes"},
    // mednafen: the entry must hold the game memory; every section, those
    // after it too, must end by the end of the file.
    {"mednafen_wram_of_128_kib", [] { return mednafen(wramSection()); }, nullptr},
    {"mednafen_wram_one_byte_short", [] { return mednafen(wramSection(kRam - 1)); }, "holds 131071 bytes, too few"},
    {"mednafen_omnicat_at_the_limit", [] { return mednafen(section("DATA", entry("OmniCat", 524 + kRam, 524 + kRam))); },
     nullptr},
    {"mednafen_omnicat_one_byte_short",
     [] { return mednafen(section("DATA", entry("OmniCat", 523 + kRam, 523 + kRam))); }, "too few for the game memory"},
    {"mednafen_section_after_wram_ends_at_the_end", [] { return mednafen(wramSection() + section("CPU", entry("PC", 4, 4))); },
     nullptr},
    {"mednafen_section_after_wram_one_byte_past_the_end",
     [] { return mednafen(wramSection() + section("CPU", entry("PC", 4, 4), 1)); }, "section CPU runs past the end"},
    {"mednafen_entry_after_wram_one_byte_past_its_section",
     [] { return mednafen(section("SNES", entry("WRAM", kRam, kRam) + entry("X", 5, 4))); },
     "SNES/X runs past the end of its section"},
    // RetroArch: a block must end by the end of the file; nothing follows END.
    {"retroarch_mem_ends_at_the_end", [] { return retroArch(freeze(), freeze().size(), false); }, nullptr},
    {"retroarch_mem_one_byte_past_the_end", [] { return retroArch(freeze(), freeze().size() + 1, false); },
     "\"MEM \" runs past the end"},
    {"retroarch_end_block_ends_the_file", [] { return retroArch(freeze(), freeze().size(), true); }, nullptr},
    {"retroarch_a_byte_after_the_end_block", [] { return retroArch(freeze(), freeze().size(), true) + Bytes{0}; },
     "more after its END block"},
    // bsnes-mercury: cartridge RAM of none, or 1 KiB to 128 KiB in powers of two.
    {"bsnes_without_cartridge_ram", [] { return bsnesWithCartridgeRam(0); }, nullptr},
    {"bsnes_cartridge_ram_of_1_kib", [] { return bsnesWithCartridgeRam(1024); }, nullptr},
    {"bsnes_cartridge_ram_of_half_a_kib", [] { return bsnesWithCartridgeRam(512); }, "fits no cartridge's RAM"},
    {"bsnes_cartridge_ram_of_128_kib", [] { return bsnesWithCartridgeRam(128 * 1024); }, nullptr},
    {"bsnes_cartridge_ram_of_256_kib", [] { return bsnesWithCartridgeRam(256 * 1024); }, "fits no cartridge's RAM"},
    // rzip: chunks and the whole data at most 4 MiB.
    {"rzip_chunks_of_4_mib", [] { return test::rzipped(freeze(), kLimit); }, nullptr},
    {"rzip_chunks_one_byte_larger", [] { return test::rzipped(freeze(), kLimit + 1); }, "chunks of 4194305 bytes"},
    {"rzip_data_of_4_mib", [] { return test::rzipped(freezeOfSize(kLimit), 131072); }, nullptr},
    {"rzip_data_one_byte_larger", [] { return test::rzipped(freezeOfSize(kLimit + 1), 131072); }, "more than the 4 MiB"},
    // gzip: the data at most 4 MiB.
    {"gzip_data_of_4_mib", [] { return test::gzipped(freezeOfSize(kLimit)); }, nullptr},
    {"gzip_data_one_byte_larger", [] { return test::gzipped(freezeOfSize(kLimit + 1)); }, "more than the 4 MiB"},
    // An uncompressed file of a container, at most 4 MiB.
    {"plain_file_of_4_mib", [] { return freezeOfSize(kLimit); }, nullptr},
    {"plain_file_one_byte_larger", [] { return freezeOfSize(kLimit + 1); }, "more than any save state"},
    // ZSNES: long enough for every field a load reads.
    {"zsnes_with_the_last_loaded_byte", [] { return zsnesOfLength(11161); }, nullptr},
    {"zsnes_one_byte_short", [] { return zsnesOfLength(11160); }, "too short for a save state"},
};

class ContainerLimits : public testing::TestWithParam<LimitCase> {};

// The decoder and a load from an open file agree, at the limit and past it.
TEST_P(ContainerLimits, AcceptTheFileAtTheLimitAndRefuseItOnePast)
{
    const LimitCase& row = GetParam();
    const Bytes bytes = row.make();

    const DecodeResult decoded = decodeState(bytes);
    test::MemoryFile file(bytes);
    const LoadResult loaded = loadState(file, "state");
    if (!row.refusal) {
        EXPECT_TRUE(decoded.ok()) << decoded.refusal;
        EXPECT_TRUE(loaded.ok()) << loaded.error->reason;
        return;
    }
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.refusal.find(row.refusal), std::string::npos) << decoded.refusal;
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error->reason.find(row.refusal), std::string::npos) << loaded.error->reason;
}

INSTANTIATE_TEST_SUITE_P(Rows, ContainerLimits, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ZSNES file is read in place, not decoded, so its limit is the largest
// file taken for a save state at all. The files are sparse.
TEST(ContainerLimits, ZsnesFileOfAtMost64MiB)
{
    for (const std::int64_t size : {kMaxStateSize, kMaxStateSize + 1}) {
        SCOPED_TRACE(size);
        test::TempDir dir;
        const std::string path = dir.path("big.zst");
        fixture::writeBytes(path, fixture::sampleStateBytes());
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        const LoadResult loaded = loadState(path);
        if (size == kMaxStateSize) {
            EXPECT_TRUE(loaded.ok()) << loaded.error->reason;
        } else {
            ASSERT_FALSE(loaded.ok());
            EXPECT_NE(loaded.error->reason.find("larger than any save state"), std::string::npos)
                << loaded.error->reason;
        }
    }
}

} // namespace
} // namespace quelmar
