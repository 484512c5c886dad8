// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loading arbitrary bytes of any length, from memory and from a real file,
// and saving what was loaded straight back.
//
// The input's first byte chooses how the rest becomes a file: as the whole
// file, or (odd first byte) as the bytes from Character 1's level on, behind
// a filler of the right length, so that short inputs reach the fields too.

#include "check.h"
#include "memory_byte_file.h"
#include "shown_edit.h"
#include "state/field_map.h"
#include "state/load_state.h"
#include "state/save_state.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quelmar;
using fuzz::MemoryByteFile;
namespace fs = std::filesystem;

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

    const std::string& write(const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        FUZZ_CHECK(out.good());
        return m_path;
    }

    [[nodiscard]] std::vector<std::uint8_t> read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string m_folder;
    std::string m_path;
};

std::vector<std::uint8_t> fileFromInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    std::vector<std::uint8_t> file;
    if (data[0] % 2 == 1)
        file.assign(kCharacterBase - 1, 0xA5);
    file.insert(file.end(), data + 1, data + size);
    return file;
}

void checkLoaded(const LoadResult& result, const std::vector<std::uint8_t>& file, const std::string& path)
{
    // Any file long enough is read as a save state; any shorter one is refused.
    const bool longEnough = file.size() >= static_cast<std::size_t>(kLastLoadedPosition);
    FUZZ_CHECK(result.ok() == longEnough);
    if (!result.ok()) {
        FUZZ_CHECK(result.values.fields.empty());
        FUZZ_CHECK(result.error->path == path && !result.error->reason.empty());
        return;
    }
    const std::vector<const Field*>& order = loadOrder();
    FUZZ_CHECK(result.values.fields.size() == order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const FieldValue& loaded = result.values.fields[i];
        FUZZ_CHECK(loaded.field == order[i]);
        FUZZ_CHECK(loaded.value == fuzz::storedValue(*loaded.field, file.data() + loaded.field->offset()));
    }
}

SaveRequest unchangedRequest(const StateValues& values)
{
    SaveRequest request;
    for (const FieldValue& value : values.fields)
        request.edits.push_back(fuzz::shownEdit(*value.field, value.value));
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    const std::vector<std::uint8_t> file = fileFromInput(data, size);

    MemoryByteFile memory(file);
    const LoadResult fromMemory = loadState(memory, "state.zst");
    checkLoaded(fromMemory, file, "state.zst");

    const std::string& path = scratch.write(file);
    const LoadResult fromDisk = loadState(path);
    checkLoaded(fromDisk, file, path);

    MemoryByteFile unreadable(file);
    unreadable.failReads();
    FUZZ_CHECK(!loadState(unreadable, "state.zst").ok());

    if (!fromMemory.ok())
        return 0;
    // Saving what a load showed, unchanged, writes every byte as it was.
    const SaveRequest request = unchangedRequest(fromMemory.values);
    const SavePlan plan = planSave(request);
    FUZZ_CHECK(plan.ok());
    FUZZ_CHECK(!applyWrites(memory, writesInFile(plan.writes, kZsnesWramOffset), "state.zst"));
    FUZZ_CHECK(memory.bytes() == file);

    FUZZ_CHECK(saveState(path, request).ok());
    FUZZ_CHECK(scratch.read() == file);
    return 0;
}
