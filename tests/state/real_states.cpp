// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "real_states.h"

#include "sample_state.h"
#include "test_support.h"
#include "state/formats/load_state.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace quelmar::test {

namespace {

constexpr PatternRun kPattern[] = {
    {0x1DC3, 0x11, 32}, {0x1E23, 0x21, 32}, {0x1E85, 0x31, 8},
    {0x1F05, 0x41, 8},  {0x1F85, 0x51, 8},  {0x4C01, 0x61, 16},
};

void appendLe32(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Runs a whole buffer through a zlib stream set up by `init`.
std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> bytes, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    return out;
}

// Inflates a whole stream (gzip with windowBits 31, zlib with 15), which
// must fill the input exactly.
std::vector<std::uint8_t> inflated(std::span<const std::uint8_t> bytes, int windowBits)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        throw std::runtime_error("inflateInit2");
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole)
        throw std::runtime_error("the compressed data is damaged or has more after it");
    return out;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin(),
                                                     [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

} // namespace

std::vector<std::uint8_t> realState(std::string_view relativePath)
{
    return fixture::readBytes(std::string(QUELMAR_REAL_STATES) + "/" + std::string(relativePath));
}

std::vector<std::uint8_t> sharedState(std::string_view relativePath)
{
    const std::string path = std::string(QUELMAR_SHARED_STATES) + "/" + std::string(relativePath);
    if (!std::filesystem::exists(path))
        return {};
    return fixture::readBytes(path);
}

std::vector<std::uint8_t> gzipped(std::span<const std::uint8_t> bytes, std::string_view name)
{
    // The header by hand, so that it can carry a name; the data raw deflate.
    std::vector<std::uint8_t> out = {0x1F, 0x8B, 8, static_cast<std::uint8_t>(name.empty() ? 0 : 0x08), 0, 0, 0, 0, 0, 3};
    if (!name.empty()) {
        // Byte by byte: GCC 12 warns of a bounds error that is not there
        // when a vector of bytes takes a range of chars in one insert.
        for (const char c : name)
            out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    const std::vector<std::uint8_t> data = deflated(bytes, -15);
    out.insert(out.end(), data.begin(), data.end());
    appendLe32(out, crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    appendLe32(out, bytes.size());
    return out;
}

std::vector<std::uint8_t> rzipped(std::span<const std::uint8_t> bytes, std::uint32_t chunkSize)
{
    std::vector<std::uint8_t> out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
    appendLe32(out, chunkSize);
    appendLe32(out, bytes.size(), 8);
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        const std::vector<std::uint8_t> chunk = deflated(bytes.subspan(at, std::min<std::size_t>(chunkSize, bytes.size() - at)), 15);
        appendLe32(out, chunk.size());
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

std::vector<std::uint8_t> zlibStream(std::span<const std::uint8_t> bytes)
{
    return deflated(bytes, 15);
}

std::vector<std::uint8_t> zlibInflated(std::span<const std::uint8_t> stream)
{
    return inflated(stream, 15);
}

std::vector<std::uint8_t> zipped(const std::vector<ZipMember>& members)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("libzip cannot make an archive");
    zip_source_keep(source);
    for (const ZipMember& member : members) {
        zip_source_t* data = zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, member.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("libzip cannot add " + member.name);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 member.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("libzip cannot write the archive");
    zip_source_open(source);
    std::vector<std::uint8_t> out;
    std::uint8_t piece[65536];
    for (zip_int64_t read; (read = zip_source_read(source, piece, sizeof piece)) > 0;)
        out.insert(out.end(), piece, piece + read);
    zip_source_close(source);
    zip_source_free(source);
    return out;
}

std::vector<ZipMember> unzipped(std::span<const std::uint8_t> bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        throw std::runtime_error(std::string("libzip cannot open the archive: ") + zip_error_strerror(&error));
    }
    std::vector<ZipMember> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        ZipMember member{stat.name, std::vector<std::uint8_t>(stat.size), stat.comp_method == ZIP_CM_DEFLATE};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, member.bytes.data(), member.bytes.size()) : -1;
        std::uint8_t more = 0;
        const zip_int64_t after = file ? zip_fread(file, &more, 1) : -1;
        if (file)
            zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size) || after != 0) {
            zip_discard(archive);
            throw std::runtime_error("libzip cannot read " + member.name);
        }
        members.push_back(std::move(member));
    }
    zip_discard(archive);
    return members;
}

std::vector<std::uint8_t> bstBlobAsBsnesReadsIt(std::span<const std::uint8_t> bst)
{
    std::size_t at = 12;
    const auto load = [&]() -> std::uint8_t { return at < bst.size() ? bst[at++] : 0; };
    std::uint64_t size = 0;
    for (int byte = 0; byte < 8; ++byte)
        size |= std::uint64_t{load()} << (8 * byte);
    if (size > 64 * 1024 * 1024)
        throw std::runtime_error("the .bst gives an absurd length");
    std::vector<std::uint8_t> out;
    while (out.size() < size) {
        const std::uint8_t control = load();
        const std::size_t count = control < 128 ? control + 1u : (control & 127u) + 4u;
        const std::uint8_t repeated = control < 128 ? 0 : load();
        for (std::size_t i = 0; i < count && out.size() < size; ++i)
            out.push_back(control < 128 ? load() : repeated);
    }
    return out;
}

std::vector<std::uint8_t> decompressed(std::span<const std::uint8_t> file)
{
    if (startsWith(file, "PK")) {
        const std::vector<ZipMember> members = unzipped(file);
        if (members.size() != 1)
            throw std::runtime_error("a .bsz of more than one state");
        return bstBlobAsBsnesReadsIt(members.front().bytes);
    }
    if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B)
        return inflated(file, 31);
    if (startsWith(file, "MSS") && file.size() >= 11 && le32(file, 7) == 4) {
        // The header, the screen preview (its stream's length at 31), the
        // ROM's name, the compression flag; then the body's sizes.
        const std::size_t nameAt = 35 + le32(file, 31);
        const std::size_t sizesAt = nameAt + 4 + le32(file, nameAt) + 1;
        std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(sizesAt + 4));
        const std::vector<std::uint8_t> body = inflated(file.subspan(sizesAt + 8, le32(file, sizesAt + 4)), 15);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    if (!startsWith(file, "#RZIPv"))
        return {file.begin(), file.end()};
    std::vector<std::uint8_t> out;
    for (std::size_t at = 20; at < file.size();) {
        const std::uint32_t length = le32(file, at);
        const std::vector<std::uint8_t> chunk = inflated(file.subspan(at + 4, length), 15);
        out.insert(out.end(), chunk.begin(), chunk.end());
        at += 4 + length;
    }
    if (out.size() != le32(file, 12))
        throw std::runtime_error("the RZIP total does not match its chunks");
    return out;
}

std::span<const PatternRun> romPattern()
{
    return kPattern;
}

int firstPatternMismatch(std::span<const std::uint8_t> memory)
{
    for (const PatternRun& run : kPattern) {
        for (int i = 0; i < run.length; ++i) {
            const auto at = static_cast<std::size_t>(run.address + i);
            if (at >= memory.size() || memory[at] != static_cast<std::uint8_t>(run.first + i))
                return run.address + i;
        }
    }
    return -1;
}

std::vector<std::int64_t> changesBesidesTheEdits(std::span<const std::uint8_t> before,
                                                 std::span<const std::uint8_t> after, std::int64_t memoryAt,
                                                 const SaveRequest& request)
{
    const std::vector<std::uint8_t> dataBefore = decompressed(before);
    const std::vector<std::uint8_t> dataAfter = decompressed(after);
    if (dataBefore.size() != dataAfter.size())
        return {-1};
    std::vector<bool> edited(dataBefore.size(), false);
    for (const ByteWrite& write : planSave(request).writes)
        std::fill_n(edited.begin() + memoryAt + write.offset, write.bytes.size(), true);
    std::vector<std::int64_t> changed;
    for (std::size_t i = 0; i < dataBefore.size() && changed.size() < 10; ++i) {
        if (dataBefore[i] != dataAfter[i] && !edited[i])
            changed.push_back(static_cast<std::int64_t>(i));
    }
    return changed;
}

void expectASaveChangesOnlyTheEdits(std::span<const std::uint8_t> before, std::int64_t memoryAt,
                                    const SaveRequest& request, std::string_view format)
{
    TempDir dir;
    const std::string path = dir.path("state.bin");
    fixture::writeBytes(path, {before.begin(), before.end()});

    const SaveResult saved = saveState(path, request);

    ASSERT_TRUE(saved.ok()) << (saved.error ? saved.error->reason : "refused");
    EXPECT_EQ(changesBesidesTheEdits(before, fixture::readBytes(path), memoryAt, request), std::vector<std::int64_t>{})
        << "offsets in the data that changed besides the edits (-1: its length changed)";
    const LoadResult loaded = loadState(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error->reason;
    if (!format.empty()) {
        EXPECT_EQ(loaded.format.displayName(), format);
    }
    for (const FieldEdit& edit : request.edits)
        EXPECT_EQ(loaded.values.valueOf(edit.field->name), storedNumber(edit)) << edit.field->name;
}

} // namespace quelmar::test
