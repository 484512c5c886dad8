// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loading arbitrary bytes of any length and in any container, from memory
// and from a real file, saving what was loaded straight back, and saving one
// changed value.
//
// An input that begins with a container's signature (every real state in
// the seed corpus) is the whole file. Otherwise its first byte chooses how
// the rest becomes a file, so that short inputs reach the fields and the
// mutations of a container's inside get through its compression:
//   0: the rest is the file;
//   1: the rest follows the ZSNES header and a filler up to Character 1's
//      level in a ZSNES file;
//   2: the rest, gzip-compressed;
//   3: the rest in RetroArch's RZIP container.

#include "check.h"
#include "memory_byte_file.h"
#include "shown_edit.h"
#include "state/game/field_map.h"
#include "state/formats/gzip_member.h"
#include "state/formats/rzip_stream.h"
#include "state/formats/state_decoder.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quelmar;
using fuzz::MemoryByteFile;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One file in a private folder, rewritten for every input and removed at exit.
class ScratchFile {
public:
    ScratchFile()
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        m_path = (fs::path(m_folder) / "state.zst").string();
    }
    ~ScratchFile() { fs::remove_all(m_folder); }

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& write(const Bytes& bytes) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        FUZZ_CHECK(out.good());
        return m_path;
    }

    [[nodiscard]] Bytes read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// Whether the folder holds the file and nothing else: no save leaves a
    /// temporary file behind.
    [[nodiscard]] bool holdsOnlyTheFile() const
    {
        return std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()) == 1;
    }

private:
    std::string m_folder;
    std::string m_path;
};

std::span<const std::uint8_t> headOf(std::span<const std::uint8_t> bytes)
{
    return bytes.first(std::min(bytes.size(), kSignatureLength));
}

Bytes fileFromInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (size == 0 || hasStateSignature(headOf(input)))
        return {input.begin(), input.end()};
    const std::span<const std::uint8_t> rest = input.subspan(1);
    switch (data[0] % 4) {
    case 1: {
        constexpr std::string_view kZsnesHeader = "ZSNES Save State File V143\x1A\x8F";
        Bytes file(kCharacterBase - 1, 0xA5);
        std::ranges::copy(kZsnesHeader, file.begin());
        file.insert(file.end(), rest.begin(), rest.end());
        return file;
    }
    case 2: {
        constexpr std::uint8_t kHeader[] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
        return formats::encodeGzip(kHeader, rest);
    }
    case 3:
        return formats::encodeRzip(rest, 4096);
    default:
        return {rest.begin(), rest.end()};
    }
}

void checkLoaded(const LoadResult& result, const Bytes& file, const std::string& path)
{
    if (isZsnesState(headOf(file))) {
        // Any ZSNES file long enough is read as a save state; any shorter one is refused.
        FUZZ_CHECK(result.ok() == (file.size() >= static_cast<std::size_t>(kLastLoadedPosition)));
    }
    // Nothing is guessed: a file without a signature the decoder knows is never read.
    if (!hasStateSignature(headOf(file)))
        FUZZ_CHECK(!result.ok());
    if (!result.ok()) {
        FUZZ_CHECK(result.values.fields.empty());
        FUZZ_CHECK(result.error->path == path && !result.error->reason.empty());
        return;
    }
    // Each value is the field's bytes in the game memory the decoder finds.
    const DecodeResult decoded = decodeState(file);
    FUZZ_CHECK(decoded.ok());
    FUZZ_CHECK(result.format == decoded.state->format && !result.format.name.empty());
    const std::span<const std::uint8_t> memory = decoded.state->memory();
    const std::vector<const Field*>& order = loadOrder();
    FUZZ_CHECK(result.values.fields.size() == order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const FieldValue& loaded = result.values.fields[i];
        FUZZ_CHECK(loaded.field == order[i]);
        FUZZ_CHECK(loaded.value == fuzz::storedValue(*loaded.field, memory.data() + loaded.field->address));
    }
}

SaveRequest unchangedRequest(const StateValues& values)
{
    SaveRequest request;
    for (const FieldValue& value : values.fields)
        request.edits.push_back(fuzz::shownEdit(*value.field, value.value));
    return request;
}

// Changing Character 1's level and compressing the state again gives a file
// that decodes to the same format with that byte changed and no other.
void checkEncodedChange(const Bytes& file, std::uint8_t level)
{
    DecodeResult decoded = decodeState(file);
    FUZZ_CHECK(decoded.ok());
    const DecodedState before = *decoded.state;
    decoded.state->memory()[kCharacterAddress] = level;
    const DecodeResult again = decodeState(encodeState(*decoded.state));
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.state->format == before.format);
    FUZZ_CHECK(again.state->memoryOffset == before.memoryOffset);
    Bytes expected = before.bytes;
    expected[static_cast<std::size_t>(before.memoryOffset + kCharacterAddress)] = level;
    FUZZ_CHECK(again.state->bytes == expected);
}

// The same through a save on disk, which also locks, keeps the container
// and, for a compressed file, replaces it: the file then reads back alike.
void checkSavedChange(const ScratchFile& scratch, const Bytes& file, std::uint8_t level)
{
    const std::string& path = scratch.write(file);
    SaveRequest request;
    request.edits.push_back(fuzz::shownEdit(*findFieldByName("char1.level"), level));
    const SaveResult result = saveState(path, request);
    FUZZ_CHECK(result.ok() && result.changedBytes);
    FUZZ_CHECK(scratch.holdsOnlyTheFile());

    const DecodeResult before = decodeState(file);
    const DecodeResult after = decodeState(scratch.read());
    FUZZ_CHECK(before.ok() && after.ok());
    FUZZ_CHECK(after.state->format == before.state->format);
    Bytes expected = before.state->bytes;
    expected[static_cast<std::size_t>(before.state->memoryOffset + kCharacterAddress)] = level;
    FUZZ_CHECK(after.state->bytes == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    const Bytes file = fileFromInput(data, size);

    MemoryByteFile memory(file);
    const LoadResult fromMemory = loadState(memory, "state.zst");
    checkLoaded(fromMemory, file, "state.zst");

    const std::string& path = scratch.write(file);
    const LoadResult fromDisk = loadState(path);
    checkLoaded(fromDisk, file, path);
    FUZZ_CHECK(fromDisk.ok() == fromMemory.ok());
    FUZZ_CHECK(readGameMemory(path).ok() == fromDisk.ok());

    MemoryByteFile unreadable(file);
    unreadable.failReads();
    FUZZ_CHECK(!loadState(unreadable, "state.zst").ok());

    // Saving what a load showed, unchanged, writes every byte as it was;
    // a file that cannot be loaded is not written at all.
    SaveRequest request = fromMemory.ok() ? unchangedRequest(fromMemory.values) : SaveRequest{};
    if (!fromMemory.ok())
        request.edits.push_back(fuzz::shownEdit(*findFieldByName("gold"), 1));
    const SaveResult saved = saveState(path, request);
    FUZZ_CHECK(saved.ok() == fromMemory.ok());
    FUZZ_CHECK(!saved.changedBytes);
    FUZZ_CHECK(scratch.read() == file);
    FUZZ_CHECK(scratch.holdsOnlyTheFile());
    if (!fromMemory.ok())
        return 0;

    if (isZsnesState(headOf(file))) {
        const SavePlan plan = planSave(request);
        FUZZ_CHECK(plan.ok());
        FUZZ_CHECK(!applyWrites(memory, writesInFile(plan.writes, kZsnesWramOffset), "state.zst"));
        FUZZ_CHECK(memory.bytes() == file);
    }
    const auto level = static_cast<std::uint8_t>((*fromMemory.values.valueOf("char1.level") + 1) % 256);
    checkEncodedChange(file, level);
    // A save that changes a byte syncs the disk, which would slow the
    // fuzzer to a crawl on every input; one input in eight goes through it.
    if (data[size - 1] % 8 == 0)
        checkSavedChange(scratch, file, level);
    return 0;
}
