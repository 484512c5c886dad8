// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Mesen 2's states (.mss, format 4): the real one of the shared set, and
// copies of it taken apart and put together again with zlib, damaged one
// part at a time. Each limit is tried at the limit and one past it.
#include "real_states.h"
#include "sample_state.h"
#include "state/formats/load_state.h"
#include "state/formats/state_decoder.h"
#include "state/transaction/save_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace quelmar {
namespace {

namespace fs = std::filesystem;
using test::sharedState;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSample = "mesen/mesen2_rom_echo.mss";
// With the ROM named "rom_echo.sfc": the body's sizes are at 0xC1, and the
// work RAM's value at 0x244 in the body.
constexpr std::int64_t kBodySizeAt = 0xC1;
constexpr std::int64_t kWorkRamInBody = 0x244;
constexpr std::string_view kWorkRamKey = "memoryManager.workRam";
constexpr std::size_t kFourMiB = 4 * 1024 * 1024;
constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void appendLe32(Bytes& out, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append(Bytes& out, std::string_view text)
{
    for (const char c : text)
        out.push_back(static_cast<std::uint8_t>(c));
}

// A state taken apart; build() puts it together, each size computed unless
// a row states another.
struct Parts {
    Bytes versions;      ///< "MSS", the emulator's and the format's versions
    std::uint32_t console = 0;
    std::uint32_t frameSize = 0; ///< as stated
    Bytes frameFields;   ///< width, height, scale
    Bytes frameStream;
    std::string name;
    std::uint8_t flag = 1;
    Bytes body;
    std::int64_t bodySizeOff = 0; ///< added to the stated inflated size
};

std::optional<Parts> sampleParts()
{
    const Bytes file = sharedState(kSample);
    if (file.empty())
        return std::nullopt;
    Parts parts;
    parts.versions.assign(file.begin(), file.begin() + 11);
    parts.console = le32(file, 11);
    parts.frameSize = le32(file, 15);
    parts.frameFields.assign(file.begin() + 19, file.begin() + 31);
    const std::size_t frameLength = le32(file, 31);
    parts.frameStream.assign(file.begin() + 35, file.begin() + 35 + static_cast<std::ptrdiff_t>(frameLength));
    const std::size_t nameAt = 35 + frameLength;
    const std::size_t nameLength = le32(file, nameAt);
    parts.name.assign(file.begin() + static_cast<std::ptrdiff_t>(nameAt + 4),
                      file.begin() + static_cast<std::ptrdiff_t>(nameAt + 4 + nameLength));
    parts.body = test::zlibInflated(std::span(file).subspan(nameAt + 4 + nameLength + 9));
    return parts;
}

Bytes build(const Parts& parts)
{
    Bytes out = parts.versions;
    appendLe32(out, parts.console);
    appendLe32(out, parts.frameSize);
    out.insert(out.end(), parts.frameFields.begin(), parts.frameFields.end());
    appendLe32(out, parts.frameStream.size());
    out.insert(out.end(), parts.frameStream.begin(), parts.frameStream.end());
    appendLe32(out, parts.name.size());
    append(out, parts.name);
    out.push_back(parts.flag);
    const Bytes stream = test::zlibStream(parts.body);
    appendLe32(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(parts.body.size()) + parts.bodySizeOff));
    appendLe32(out, stream.size());
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// A zlib stream exactly `length` bytes long whose data lies in stored
// blocks, so that its length can be chosen; sets the preview to it.
void setStoredPreviewOfLength(Parts& parts, std::size_t length)
{
    constexpr std::size_t kBlock = 65535;
    std::size_t blocks = 1;
    while ((length - 6 - 5 * blocks + kBlock - 1) / kBlock != blocks)
        ++blocks;
    const Bytes data(length - 6 - 5 * blocks, 0x5A);
    Bytes stream = {0x78, 0x01};
    for (std::size_t at = 0; at < data.size(); at += kBlock) {
        const std::size_t size = std::min(kBlock, data.size() - at);
        stream.push_back(at + size == data.size() ? 1 : 0);
        for (const std::size_t value : {size, size ^ 0xFFFF}) {
            stream.push_back(static_cast<std::uint8_t>(value));
            stream.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    const uLong adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<std::uint8_t>(adler >> shift));
    parts.frameStream = std::move(stream);
    parts.frameSize = static_cast<std::uint32_t>(data.size());
}

Bytes entry(std::string_view name, std::size_t length, std::size_t valueBytes)
{
    Bytes out;
    append(out, name);
    out.push_back(0);
    appendLe32(out, length);
    out.resize(out.size() + valueBytes, 0x33);
    return out;
}

void addToBody(Parts& parts, const Bytes& bytes)
{
    parts.body.insert(parts.body.end(), bytes.begin(), bytes.end());
}

// Pads the body with one more entry to exactly `size` bytes.
void padBodyTo(Parts& parts, std::size_t size)
{
    const std::size_t header = 4 + 4; // "pad", its zero and the length
    const std::size_t value = size - parts.body.size() - header;
    addToBody(parts, entry("pad", value, value));
}

// The work RAM's entry with a value of another length.
void resizeWorkRam(Parts& parts, std::size_t length)
{
    Bytes key;
    append(key, kWorkRamKey);
    key.push_back(0);
    const auto at = std::search(parts.body.begin(), parts.body.end(), key.begin(), key.end());
    const auto lengthAt = at + static_cast<std::ptrdiff_t>(key.size());
    const std::size_t old = le32(parts.body, static_cast<std::size_t>(lengthAt - parts.body.begin()));
    Bytes resized(parts.body.begin(), lengthAt);
    appendLe32(resized, length);
    const auto value = lengthAt + 4;
    resized.insert(resized.end(), value, value + static_cast<std::ptrdiff_t>(std::min(old, length)));
    resized.resize(resized.size() + (length > old ? length - old : 0), 0);
    resized.insert(resized.end(), value + static_cast<std::ptrdiff_t>(old), parts.body.end());
    parts.body = std::move(resized);
}

// ---------------------------------------------------------------------------
// The real state.

TEST(Mesen2Sample, IsRecognisedAndHoldsTheRomsPatternAndItsEcho)
{
    const Bytes file = sharedState(kSample);
    if (file.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    const DecodeResult decoded = decodeState(file);
    ASSERT_TRUE(decoded.ok()) << decoded.refusal;
    EXPECT_EQ(decoded.state->format.displayName(), "mesen2");
    EXPECT_TRUE(decoded.state->format.savedWhole());
    EXPECT_EQ(decoded.state->memoryOffset, kWorkRamInBody);
    EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
    EXPECT_EQ(decoded.state->memory()[0x200], 0x11);
    EXPECT_EQ(decoded.state->memory()[0x201], 0x61);
    // Nothing changed, the file made again inflates to the same bytes.
    EXPECT_EQ(test::decompressed(encodeState(*decoded.state)), test::decompressed(file));
}

TEST(Mesen2Sample, SaveChangesOnlyTheEditedBytesOfTheBody)
{
    const Bytes before = sharedState(kSample);
    if (before.empty())
        GTEST_SKIP() << "the shared states are not beside the project";
    SaveRequest request;
    request.edits = {test::edit("char1.level", "99"), test::edit("gold", "-5")};
    request.fillItemStorage = true;
    test::expectASaveChangesOnlyTheEdits(before, kBodySizeAt + 4 + kWorkRamInBody, request, "mesen2");
}

// ---------------------------------------------------------------------------
// Limits and damage.

struct DamageRow {
    const char* name;
    std::function<void(Parts&)> change;
    std::function<void(Bytes&)> damage; ///< on the built file; may be empty
    const char* refusal;                ///< a part of the refusal's text; nullptr: read
};

void cutBy(Bytes& file, std::size_t bytes)
{
    file.resize(file.size() - bytes);
}

const DamageRow kDamageRows[] = {
    {"rebuilt_as_it_was", [](Parts&) {}, {}, nullptr},
    {"format_version_3", [](Parts& p) { p.versions[7] = 3; }, {}, "a Mesen save state of file format 3"},
    {"format_version_5", [](Parts& p) { p.versions[7] = 5; }, {}, "a Mesen save state of file format 5"},
    {"another_console", [](Parts& p) { p.console = 2; }, {}, "of another console than the SNES (console type 2)"},
    {"cut_inside_the_header", [](Parts&) {}, [](Bytes& f) { f.resize(34); }, "cut short inside its header"},
    // The preview: its inflated size, its stream's length, its data.
    {"preview_at_the_size_limit",
     [](Parts& p) {
         p.frameSize = kFourMiB;
         p.frameStream = test::zlibStream(Bytes(kFourMiB, 0));
     },
     {}, nullptr},
    {"preview_one_past_the_size_limit",
     [](Parts& p) {
         p.frameSize = kFourMiB + 1;
         p.frameStream = test::zlibStream(Bytes(kFourMiB + 1, 0));
     },
     {}, "whose screen preview would inflate to 4194305 bytes"},
    {"preview_stream_at_mesen_2s_limit", [](Parts& p) { setStoredPreviewOfLength(p, kTwoMiB); }, {}, nullptr},
    {"preview_stream_one_past_mesen_2s_limit", [](Parts& p) { setStoredPreviewOfLength(p, kTwoMiB + 1); }, {},
     "more than Mesen 2 takes"},
    {"preview_one_byte_larger_than_stated", [](Parts& p) { --p.frameSize; }, {},
     "preview is damaged or not of its stated size"},
    {"preview_one_byte_smaller_than_stated", [](Parts& p) { ++p.frameSize; }, {},
     "preview is damaged or not of its stated size"},
    {"preview_damaged", [](Parts& p) { p.frameStream[10] ^= 0xFF; }, {}, "preview is damaged"},
    {"preview_past_the_end", [](Parts&) {}, [](Bytes& f) { f.resize(35 + 100); }, "screen preview runs past the end"},
    {"cut_before_the_rom_name", [](Parts&) {}, [](Bytes& f) { f.resize(0xB0 + 3); }, "cut short before the ROM's name"},
    // The ROM's name.
    {"longest_rom_name", [](Parts& p) { p.name.assign(4096, 'n'); }, {}, nullptr},
    {"rom_name_one_past_the_longest", [](Parts& p) { p.name.assign(4097, 'n'); }, {}, "ROM name's length (4097)"},
    {"rom_name_past_the_end", [](Parts&) {}, [](Bytes& f) { f.resize(0xB4 + 11); }, "ROM name's length (12)"},
    // The body's flag, sizes and stream.
    {"cut_before_the_body", [](Parts&) {}, [](Bytes& f) { f.resize(kBodySizeAt + 7); }, "cut short before its body"},
    {"body_not_compressed", [](Parts& p) { p.flag = 0; }, {}, "whose body is not compressed (flag 0)"},
    {"body_at_the_size_limit", [](Parts& p) { padBodyTo(p, kFourMiB); }, {}, nullptr},
    {"body_one_past_the_size_limit", [](Parts& p) { padBodyTo(p, kFourMiB + 1); }, {},
     "whose body would inflate to 4194305 bytes"},
    {"body_one_byte_larger_than_stated", [](Parts& p) { p.bodySizeOff = -1; }, {},
     "body is damaged or not of its stated size"},
    {"body_one_byte_smaller_than_stated", [](Parts& p) { p.bodySizeOff = 1; }, {},
     "body is damaged or not of its stated size"},
    {"body_cut_by_one_byte", [](Parts&) {}, [](Bytes& f) { cutBy(f, 1); }, "whose body runs past the end of the file"},
    {"body_stream_damaged", [](Parts&) {}, [](Bytes& f) { f[f.size() - 1000] ^= 0xFF; }, "body is damaged"},
    {"more_after_the_body", [](Parts&) {}, [](Bytes& f) { f.push_back(0); }, "with more after its body"},
    // The body's entries, walked to its end.
    {"last_entry_ends_the_body", [](Parts& p) { addToBody(p, entry("extra", 5, 5)); }, {}, nullptr},
    {"last_entry_one_byte_past_the_body", [](Parts& p) { addToBody(p, entry("extra", 6, 5)); }, {},
     "entry \"extra\" runs past the end of its body"},
    {"last_entry_cut_inside_its_length",
     [](Parts& p) {
         Bytes cut = entry("extra", 1, 1);
         cut.resize(cut.size() - 2);
         addToBody(p, cut);
     },
     {}, "body ends inside the length of entry \"extra\""},
    // Mesen 2 refuses a body that ends with an empty value.
    {"last_entry_empty", [](Parts& p) { addToBody(p, entry("extra", 0, 0)); }, {}, "ends inside the length"},
    {"entry_name_with_a_space", [](Parts& p) { addToBody(p, entry("ex tra", 1, 1)); }, {},
     "damaged entry name at byte 316053"},
    {"entry_name_without_its_end", [](Parts& p) { addToBody(p, Bytes{'e', 'x'}); }, {}, "damaged entry name"},
    {"entry_without_a_name", [](Parts& p) { addToBody(p, entry("", 1, 1)); }, {}, "damaged entry name"},
    {"without_the_work_ram",
     [](Parts& p) {
         const auto at = std::search(p.body.begin(), p.body.end(), kWorkRamKey.begin(), kWorkRamKey.end());
         *(at + 20) = 'M';
     },
     {}, "without the work RAM"},
    {"work_ram_one_byte_short", [](Parts& p) { resizeWorkRam(p, 0x1FFFF); }, {}, "work RAM is 131071 bytes long"},
    {"work_ram_one_byte_long", [](Parts& p) { resizeWorkRam(p, 0x20001); }, {}, "work RAM is 131073 bytes long"},
    {"work_ram_twice", [](Parts& p) { addToBody(p, entry(kWorkRamKey, 0x20000, 0x20000)); }, {}, "work RAM twice"},
    {"empty_body", [](Parts& p) { p.body.clear(); }, {}, "without the work RAM"},
};

class Mesen2Damage : public testing::TestWithParam<DamageRow> {};

TEST_P(Mesen2Damage, IsReadOrRefusedWithItsReasonAndNothingIsWritten)
{
    const DamageRow& row = GetParam();
    std::optional<Parts> parts = sampleParts();
    if (!parts)
        GTEST_SKIP() << "the shared states are not beside the project";
    row.change(*parts);
    Bytes file = build(*parts);
    if (row.damage)
        row.damage(file);
    if (row.refusal == nullptr) {
        const DecodeResult decoded = decodeState(file);
        ASSERT_TRUE(decoded.ok()) << decoded.refusal;
        EXPECT_EQ(test::firstPatternMismatch(decoded.state->memory()), -1);
        return;
    }
    test::TempDir dir;
    const std::string path = dir.path("game_1.mss");
    fixture::writeBytes(path, file);
    const LoadResult loaded = loadState(path);
    ASSERT_FALSE(loaded.ok()) << "read as " << loaded.format.displayName();
    EXPECT_NE(loaded.error->reason.find(row.refusal), std::string::npos) << loaded.error->reason;

    SaveRequest request;
    request.edits = {test::edit("char1.level", "1")};
    const SaveResult saved = saveState(path, request);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_NE(saved.error->reason.find(row.refusal), std::string::npos) << saved.error->reason;
    EXPECT_TRUE(saved.error->fileUnchanged);
    EXPECT_EQ(fixture::readBytes(path), file);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("")), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, Mesen2Damage, testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelmar
