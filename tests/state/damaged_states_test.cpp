// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Damaged, hostile and foreign files, made from the emulators' own states:
// each is refused with a reason that says what it is and why, by the load,
// by a save (which writes nothing and leaves no temporary file) and by the
// backup list. None may be edited as a ZSNES state.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"
#include "state/formats/state_diff.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using test::decompressed;
using test::realState;

using Bytes = std::vector<std::uint8_t>;

Bytes freeze()
{
    return realState("snes9x/snes9x_rom.frz");
}
Bytes retroArch()
{
    return realState("retroarch/ra114_bsnes-mercury-balanced_rom.state");
}
Bytes rzip()
{
    return realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state");
}
Bytes coreData()
{
    return realState("retroarch/bsnes-mercury-performance_rom.core-data.state");
}
Bytes mednafen()
{
    return decompressed(realState("mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0"));
}

Bytes put(Bytes bytes, std::size_t at, std::string_view text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

Bytes putLe32(Bytes bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes append(Bytes bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// A signature followed by enough bytes to be taken for a ZSNES state.
Bytes signatureThenZeros(std::string_view signature)
{
    return put(Bytes(300000, 0), 0, signature);
}

// The file with one bit of byte `at` flipped.
Bytes flipped(Bytes bytes, std::size_t at, std::uint8_t bit = 0x01)
{
    bytes[at] ^= bit;
    return bytes;
}

// The sample ZSNES state without its header: the pattern runs from the first byte.
Bytes headerless()
{
    Bytes bytes = fixture::sampleStateBytes();
    for (std::size_t i = 0; i < fixture::kSampleHeader.size(); ++i)
        bytes[i] = fixture::patternByte(i);
    return bytes;
}

Bytes randomBytes(std::size_t size)
{
    std::mt19937 random(24);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The snes9x2005 core's data has no signature; only its length (that of the
// common x86-64 build) tells it. Bare, and as RetroArch wraps it.
constexpr std::size_t kSnes9x2005Length = 562192;

Bytes snes9x2005InRetroArch()
{
    Bytes bytes = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1, 'M', 'E', 'M', ' '};
    bytes = append(putLe32(append(bytes, "...."), 12, kSnes9x2005Length), std::string(kSnes9x2005Length, '\0'));
    return putLe32(append(bytes, "END ...."), bytes.size() + 4, 0);
}

struct DamagedCase {
    const char* name;
    std::function<Bytes()> make;
    const char* reasonPart;
};

constexpr std::size_t kFreezeRamHeader = 0x10B97 - 11; // "RAM:131072:"
constexpr std::size_t kMednafenWramName = 0x2A0F9 - 8;  // "WRAM", then its length
constexpr std::size_t kMednafenLastSection = 0x6BCE1;  // "GP_PORT1", the last section
constexpr std::size_t kMednafenCpuEntry = 0x4A150 + 36 + 1 + 14; // the length of CPU/CPUM.PIN_Delay

const DamagedCase kDamagedCases[] = {
    // Snes9x freeze files.
    {"freeze_first_line", [] { return put(freeze(), 12, "x"); }, "first line is damaged"},
    {"freeze_block_header", [] { return put(freeze(), 14 + 3, "X"); }, "damaged block header at byte 14"},
    {"freeze_cut_inside_ram", [] { return cut(freeze(), 0x20000); }, "block RAM runs past the end"},
    {"freeze_cut_inside_a_block_header", [] { return cut(freeze(), kFreezeRamHeader + 5); }, "ends inside a block header"},
    {"freeze_without_ram", [] { return put(freeze(), kFreezeRamHeader, "RAX"); }, "without its RAM block"},
    {"freeze_ram_of_another_size", [] { return put(freeze(), kFreezeRamHeader, "RAM:131071:"); }, "holds 131071 bytes"},
    // RetroArch's container.
    {"retroarch_version_2", [] { return put(retroArch(), 7, "\x02"); }, "container version 2"},
    {"retroarch_block_past_the_end", [] { return putLe32(retroArch(), 12, 0x7FFFFFFF); }, "\"MEM \" runs past the end"},
    {"retroarch_cut_short", [] { return cut(retroArch(), 200000); }, "\"MEM \" runs past the end"},
    {"retroarch_without_mem", [] { return put(retroArch(), 8, "MEMX"); }, "without its MEM block"},
    {"retroarch_unknown_core", [] { return put(retroArch(), 16, "XYZ1"); }, "from a core this editor does not know"},
    // bsnes-mercury's blob, in the container and bare.
    {"bsnes_unknown_profile", [] { return put(retroArch(), 16 + 584, std::string_view("Turbo\0\0\0", 8)); }, "profile \"Turbo\""},
    {"bsnes_other_serializer_version", [] { return putLe32(retroArch(), 16 + 4, 28); }, "serializer version 28"},
    {"bsnes_length_fits_no_cartridge", [] { return append(coreData(), "abc"); }, "fits no cartridge's RAM"},
    {"bsnes_cut_short", [] { return cut(coreData(), 500); }, "too short for its header"},
    // RetroArch's compression.
    {"rzip_version_2", [] { return put(rzip(), 6, "\x02"); }, "of version 2"},
    {"rzip_chunks_of_nothing", [] { return putLe32(rzip(), 8, 0); }, "chunks of 0 bytes"},
    {"rzip_chunk_past_the_end", [] { Bytes b = rzip(); return cut(b, b.size() - 100); }, "runs past the end of the file"},
    {"rzip_damaged_chunk", [] { Bytes b = rzip(); b[20 + 4 + 100] ^= 0xFF; return b; }, "is damaged"},
    {"rzip_more_after_the_last_chunk", [] { return append(rzip(), "abc"); }, "more after its last chunk"},
    {"rzip_bomb", [] { return putLe32(rzip(), 12, 0x40000000); }, "more than the 4 MiB"},
    {"rzip_holding_no_state", [] { return test::rzipped(Bytes(20000, 'x'), 131072); },
     "from a core this editor does not know"},
    // gzip.
    {"gzip_cut_short", [] { Bytes b = test::gzipped(freeze()); return cut(b, b.size() / 2); }, "damaged or cut short"},
    {"gzip_wrong_checksum", [] { Bytes b = test::gzipped(freeze()); b[b.size() - 8] ^= 1; return b; },
     "does not match its checksum"},
    {"gzip_wrong_length", [] { Bytes b = test::gzipped(freeze()); b[b.size() - 4] ^= 1; return b; },
     "does not match its checksum or length"},
    {"gzip_stray_bytes_after", [] { return append(test::gzipped(freeze()), "junk"); }, "more after its compressed data"},
    {"gzip_bomb", [] { return test::gzipped(Bytes(8 * 1024 * 1024, 0)); }, "more than the 4 MiB"},
    {"gzip_other_method", [] { return put(test::gzipped(freeze()), 2, "\x09"); }, "method other than deflate"},
    {"gzip_undefined_flags", [] { return put(test::gzipped(freeze()), 3, "\x20"); }, "flags gzip does not define"},
    {"gzip_name_without_end", [] { return Bytes{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}; },
     "cut short inside its header"},
    {"gzip_holding_no_state", [] { return test::gzipped(Bytes(20000, 'x')); }, "holds no save state"},
    {"gzip_holding_a_damaged_freeze", [] { return test::gzipped(cut(freeze(), 0x20000)); }, "block RAM runs past the end"},
    // mednafen.
    {"mednafen_wrong_total_length", [] { Bytes b = mednafen(); return putLe32(b, 20, static_cast<std::uint32_t>(b.size() + 1)); },
     "gives a length of"},
    {"mednafen_preview_too_large", [] { return putLe32(mednafen(), 24, 0xFFFF); }, "preview picture runs past the end"},
    {"mednafen_section_past_the_end", [] { return putLe32(cut(mednafen(), 200000), 20, 200000); },
     "section SNES runs past the end"},
    {"mednafen_entry_past_its_section", [] { return putLe32(mednafen(), kMednafenWramName + 4, 0x30000); },
     "SNES/WRAM runs past the end of its section"},
    {"mednafen_without_wram", [] { return put(mednafen(), kMednafenWramName, "WRAX"); }, "without the game memory"},
    {"mednafen_cut_inside_the_header", [] { return cut(mednafen(), 20); }, "cut short inside its header"},
    {"mednafen_section_after_wram_past_the_end", [] { return putLe32(mednafen(), kMednafenLastSection + 32, 40); },
     "section GP_PORT1 runs past the end of the file"},
    {"mednafen_entry_after_wram_past_its_section", [] { return putLe32(mednafen(), kMednafenCpuEntry, 0x1000); },
     "runs past the end of its section"},
    {"retroarch_more_after_the_end_block", [] { return append(retroArch(), "junk"); }, "more after its END block"},
    // Nothing is guessed: a file is read only when its signature says what
    // it is. One flipped bit in a signature makes a file nobody can read.
    {"zsnes_without_its_header", [] { return headerless(); }, "no save-state signature this editor knows"},
    {"zsnes_header_one_bit_off", [] { return flipped(fixture::sampleStateBytes(), 6, 0x20); },
     "starts like a ZSNES state but is damaged"},
    {"gzip_signature_one_bit_off", [] { return flipped(test::gzipped(freeze()), 1); },
     "starts like a gzip file but is damaged"},
    {"rzip_signature_one_bit_off", [] { return flipped(rzip(), 3, 0x04); },
     "starts like a compressed RetroArch state but is damaged"},
    {"retroarch_signature_one_bit_off", [] { return flipped(retroArch(), 0, 0x02); },
     "starts like a RetroArch state but is damaged"},
    {"mednafen_signature_one_bit_off", [] { return flipped(mednafen(), 7, 0x08); },
     "starts like a mednafen state but is damaged"},
    {"snes9x_signature_one_bit_off", [] { return flipped(freeze(), 2, 0x10); },
     "starts like a Snes9x state but is damaged"},
    {"bsnes_signature_one_bit_off", [] { return flipped(coreData(), 3, 0x01); }, "starts like a bsnes state but is damaged"},
    {"random_bytes", [] { return randomBytes(300 * 1024); }, "no save-state signature this editor knows"},
    {"zeros", [] { return Bytes(300 * 1024, 0); }, "no save-state signature this editor knows"},
    {"three_bytes", [] { return Bytes{'a', 'b', 'c'}; }, "too short for a save state"},
    {"snes9x2005_bare", [] { return Bytes(kSnes9x2005Length, 0); }, "a snes9x2005 state, whose layout depends on the build"},
    {"snes9x2005_in_retroarch", [] { return snes9x2005InRetroArch(); }, "a snes9x2005 state"},
    {"snes9x2005_in_retroarch_rzip", [] { return test::rzipped(snes9x2005InRetroArch(), 131072); }, "a snes9x2005 state"},
    // Other programs' files, which must never be edited as ZSNES states.
    {"zip_archive", [] { return signatureThenZeros("PK\x03\x04"); }, "a zip archive, which this editor cannot edit"},
    {"zstandard", [] { return signatureThenZeros("\x28\xB5\x2F\xFD"); }, "a Zstandard-compressed file"},
    {"mesen", [] { return signatureThenZeros("MSS"); }, "a Mesen save state"},
    {"bsnes_front_end", [] { return signatureThenZeros(std::string_view("\x00\x00\x22\x5A", 4)); },
     "bsnes emulator's own front end"},
    {"larger_than_any_state", [] { return append(retroArch(), std::string(5 * 1024 * 1024, '\0')); },
     "more than any save state"},
};

class DamagedStates : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedStates, AreRefusedByLoadSaveAndBackupListAndNothingIsWritten)
{
    const DamagedCase& row = GetParam();
    const Bytes bytes = row.make();
    test::TempDir dir;
    const std::string path = dir.path("slot.zst");
    fixture::writeBytes(path, bytes);

    const LoadResult loaded = loadState(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error->reason.find(row.reasonPart), std::string::npos) << loaded.error->reason;
    EXPECT_TRUE(loaded.values.fields.empty());
    EXPECT_FALSE(readGameMemory(path).ok());
    EXPECT_FALSE(valuesOfFileBytes(bytes).has_value());

    SaveRequest request;
    request.edits = {test::edit("char1.level", "1")};
    request.fillItemStorage = true;
    const SaveResult saved = saveState(path, request);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_NE(saved.error->reason.find(row.reasonPart), std::string::npos) << saved.error->reason;
    EXPECT_NE(saved.error->reason.find("nothing was written"), std::string::npos) << saved.error->reason;
    EXPECT_TRUE(saved.error->fileUnchanged);
    EXPECT_EQ(fixture::readBytes(path), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("")), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedStates, testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
