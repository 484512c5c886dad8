// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Load and save of a compressed RetroArch state (RZIP, the bsnes-mercury
// balanced core's 375,872 bytes in three chunks; and the bsnes core's, bsnes
// 115's 282,256 bytes in three, from the shared set of real states beside
// the project) and of Mesen 2's .mss (a 316,053-byte body in one zlib
// stream behind its header and screen preview, from the shared set too)
// through the core, each beside the least the job needs with the same
// deflate library:
// - load: read the file, inflate its chunks (the .mss: its body);
// - save: read, inflate, change the gold, deflate every chunk again, write
//   a new file, fsync it, rename it over the old one, fsync the folder.
// And the two deflate libraries side by side on the same buffers: zlib, which
// the emulators read with, and libdeflate, which the core uses because its
// output is the same kind of stream (a zlib stream for an RZIP chunk, raw
// deflate inside a gzip member) made in less time.
//
// And standalone bsnes's .bsz (a ZIP archive of one stored .bst, the real one
// of the shared set) beside its floor with the same run-length codec:
// - load: read the file, take the member from behind its local header,
//   decode the coded blob;
// - save: read, decode, change the gold, code it again, write the archive
//   anew by hand (the member's headers with a new checksum and lengths, the
//   central directory moved), fsync, rename, fsync the folder. The core
//   goes through libzip and checks every member's name and checksum.
//
// Part of core-bench; bench/core.sh prints the ratios.

#include "bench_files.h"
#include "sample_state.h"
#include "state/game/field_map.h"
#include "state/formats/bsnes_rle.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::awaitNextFileTime;
using bench::readFile;
using namespace quelmar;
using Bytes = std::vector<std::uint8_t>;

constexpr int kLevel = 6; // what the core writes, zlib's default
constexpr std::size_t kRzipHeader = 20;

const std::string kRzipSample =
    std::string(QUELMAR_REAL_STATES) + "/retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state";
const std::string kBsnesRzipSample =
    std::string(QUELMAR_SHARED_STATES) + "/bsnes/ra114_bsnes115_rom_echo.rzip.state";
const std::string kMesen2Sample = std::string(QUELMAR_SHARED_STATES) + "/mesen/mesen2_rom_echo.mss";
const std::string kBsnesBszSample = std::string(QUELMAR_SHARED_STATES) + "/bsnes/bsnes115_rom_echo.bsz";
const std::string kFreezeSample = std::string(QUELMAR_REAL_STATES) + "/snes9x/snes9x_rom.frz";

enum class Container : std::uint8_t { Rzip, Mesen2 };

// A copy of a compressed sample in a folder of its own, removed at exit; the
// game memory lies at `memoryAt` in its data.
class RzipFolder {
public:
    RzipFolder(const std::string& sample, std::size_t memoryAt, Container container = Container::Rzip)
        : m_memoryAt(memoryAt), m_container(container)
    {
        std::string pattern = (fs::temp_directory_path() / "quelmar-bench-rzip-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        m_corePath = m_folder + "/core.state";
        m_floorPath = m_folder + "/floor.state";
        if (!fs::exists(sample))
            return;
        fixture::writeBytes(m_corePath, fixture::readBytes(sample));
        fixture::writeBytes(m_floorPath, fixture::readBytes(sample));
        m_present = true;
    }
    ~RzipFolder() { fs::remove_all(m_folder); }
    RzipFolder(const RzipFolder&) = delete;
    RzipFolder& operator=(const RzipFolder&) = delete;

    [[nodiscard]] const std::string& folder() const { return m_folder; }
    [[nodiscard]] const std::string& corePath() const { return m_corePath; }
    [[nodiscard]] const std::string& floorPath() const { return m_floorPath; }
    [[nodiscard]] std::size_t memoryAt() const { return m_memoryAt; }
    [[nodiscard]] Container container() const { return m_container; }
    [[nodiscard]] bool present() const { return m_present; }

private:
    std::size_t m_memoryAt = 0;
    Container m_container = Container::Rzip;
    bool m_present = false;
    std::string m_folder;
    std::string m_corePath;
    std::string m_floorPath;
};

const RzipFolder& rzipFolder()
{
    static const RzipFolder folder(kRzipSample, 0x2AB3);
    return folder;
}

const RzipFolder& bsnesRzipFolder()
{
    static const RzipFolder folder(kBsnesRzipSample, 0x10 + 0x284);
    return folder;
}

// The work RAM's value lies there in the sample's body.
const RzipFolder& mesen2Folder()
{
    static const RzipFolder folder(kMesen2Sample, 0x244, Container::Mesen2);
    return folder;
}

const RzipFolder& bszFolder()
{
    static const RzipFolder folder(kBsnesBszSample, 0x284);
    return folder;
}

std::uint32_t le32(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void appendLe32(Bytes& out, std::uint32_t value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

// The chunks of an RZIP file, inflated by libdeflate into one buffer.
Bytes inflateRzip(const Bytes& file, libdeflate_decompressor* decompressor)
{
    const std::uint32_t chunkSize = le32(file, 8);
    Bytes data(le32(file, 12));
    std::size_t out = 0;
    for (std::size_t at = kRzipHeader; at < file.size();) {
        const std::uint32_t length = le32(file, at);
        std::size_t produced = 0;
        if (libdeflate_zlib_decompress(decompressor, file.data() + at + 4, length, data.data() + out,
                                       std::min<std::size_t>(chunkSize, data.size() - out), &produced) != LIBDEFLATE_SUCCESS)
            throw std::runtime_error("damaged chunk");
        out += produced;
        at += 4 + length;
    }
    return data;
}

Bytes deflateRzip(const Bytes& data, const Bytes& header, libdeflate_compressor* compressor)
{
    const std::uint32_t chunkSize = le32(header, 8);
    Bytes out(header.begin(), header.begin() + kRzipHeader);
    Bytes chunk(libdeflate_zlib_compress_bound(compressor, chunkSize));
    for (std::size_t at = 0; at < data.size(); at += chunkSize) {
        const std::size_t length = libdeflate_zlib_compress(compressor, data.data() + at,
                                                            std::min<std::size_t>(chunkSize, data.size() - at),
                                                            chunk.data(), chunk.size());
        appendLe32(out, static_cast<std::uint32_t>(length));
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return out;
}

// Where a Mesen 2 state's body sizes begin: after the header, the preview's
// stream (its length at 31), the ROM's name and the compression flag.
std::size_t mesen2SizesAt(const Bytes& file)
{
    const std::size_t nameAt = 35 + le32(file, 31);
    return nameAt + 4 + le32(file, nameAt) + 1;
}

Bytes inflateMesen2(const Bytes& file, libdeflate_decompressor* decompressor)
{
    const std::size_t at = mesen2SizesAt(file);
    Bytes body(le32(file, at));
    if (libdeflate_zlib_decompress(decompressor, file.data() + at + 8, le32(file, at + 4), body.data(), body.size(),
                                   nullptr) != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("damaged body");
    return body;
}

Bytes deflateMesen2(const Bytes& body, const Bytes& old, libdeflate_compressor* compressor)
{
    const std::size_t at = mesen2SizesAt(old);
    Bytes out(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(at));
    Bytes stream(libdeflate_zlib_compress_bound(compressor, body.size()));
    stream.resize(libdeflate_zlib_compress(compressor, body.data(), body.size(), stream.data(), stream.size()));
    appendLe32(out, static_cast<std::uint32_t>(body.size()));
    appendLe32(out, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes inflateSample(const RzipFolder& files, const Bytes& file, libdeflate_decompressor* decompressor)
{
    return files.container() == Container::Mesen2 ? inflateMesen2(file, decompressor) : inflateRzip(file, decompressor);
}

Bytes deflateSample(const RzipFolder& files, const Bytes& data, const Bytes& old, libdeflate_compressor* compressor)
{
    return files.container() == Container::Mesen2 ? deflateMesen2(data, old, compressor)
                                                  : deflateRzip(data, old, compressor);
}

void coreLoadRzipOf(benchmark::State& state, const RzipFolder& files)
{
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    for (auto _ : state) {
        LoadResult result = loadState(files.corePath());
        if (!result.ok()) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void floorLoadRzipOf(benchmark::State& state, const RzipFolder& files)
{
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        Bytes data = inflateSample(files, readFile(files.floorPath()), decompressor);
        benchmark::DoNotOptimize(data);
    }
    libdeflate_free_decompressor(decompressor);
}

// The gold the saves write in turns, so that every save changes the file.
constexpr std::array<std::int32_t, 2> kGolds = {1000, 1001};

// Which of kGolds the next save writes: the one the file does not hold now,
// since every run of a case starts where the last one stopped.
std::size_t firstTurn(const std::string& path)
{
    return loadState(path).values.valueOf("gold") == kGolds[0] ? 1 : 0;
}

void coreSaveRzipOf(benchmark::State& state, const RzipFolder& files)
{
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    std::size_t turn = firstTurn(files.corePath());
    for (auto _ : state) {
        awaitNextFileTime(state);
        SaveRequest request;
        request.edits.push_back({findFieldByName("gold"), std::to_string(kGolds[turn]), std::nullopt});
        SaveResult result = saveState(files.corePath(), request);
        if (!result.ok() || !result.changedBytes) {
            state.SkipWithError(result.error ? result.error->reason.c_str() : "the save changed nothing");
            break;
        }
        turn = 1 - turn;
    }
}

void floorSaveRzipOf(benchmark::State& state, const RzipFolder& files)
{
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    const std::string& path = files.floorPath();
    const std::string temporary = files.folder() + "/floor.tmp";
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
    // The gold lies in WRAM, which lies where the sample's core keeps it.
    const std::size_t goldAt = files.memoryAt() + kGoldAddress;
    std::size_t turn = firstTurn(path);
    for (auto _ : state) {
        awaitNextFileTime(state);
        const Bytes old = readFile(path);
        Bytes data = inflateSample(files, old, decompressor);
        std::memcpy(data.data() + goldAt, &kGolds[turn], 4);
        const Bytes file = deflateSample(files, data, old, compressor);
        if (!bench::replaceFile(files.folder(), temporary, path, file)) {
            state.SkipWithError("write, sync or rename failed");
            break;
        }
        turn = 1 - turn;
    }
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
}

// zlib against libdeflate on the same buffers: the RZIP sample's chunks,
// and the Snes9x freeze as one gzip member's raw deflate data.
struct Buffers {
    Bytes rzip = readFile(kRzipSample);
    Bytes rzipData;
    Bytes freeze = readFile(kFreezeSample);
    Bytes freezeDeflated;

    Buffers()
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        rzipData = inflateRzip(rzip, decompressor);
        libdeflate_free_decompressor(decompressor);
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
        freezeDeflated.resize(libdeflate_deflate_compress_bound(compressor, freeze.size()));
        freezeDeflated.resize(libdeflate_deflate_compress(compressor, freeze.data(), freeze.size(),
                                                          freezeDeflated.data(), freezeDeflated.size()));
        libdeflate_free_compressor(compressor);
    }
};

const Buffers& buffers()
{
    static const Buffers each;
    return each;
}

// Raw deflate (windowBits -15) or zlib (15), as one whole buffer, with zlib.
void zlibInflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize, int windowBits)
{
    z_stream stream{};
    inflateInit2(&stream, windowBits);
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
}

std::size_t zlibDeflate(const std::uint8_t* in, std::size_t inSize, Bytes& out, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, kLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&stream, static_cast<uLong>(inSize)));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    return stream.total_out;
}

// state.range(0): 0 the RZIP sample's chunks, 1 the freeze's gzip data.
void inflateWithZlib(benchmark::State& state)
{
    const Buffers& b = buffers();
    Bytes out(std::max(b.rzipData.size(), b.freeze.size()));
    for (auto _ : state) {
        if (state.range(0) == 0) {
            for (std::size_t at = kRzipHeader, o = 0; at < b.rzip.size(); o += 131072) {
                const std::uint32_t length = le32(b.rzip, at);
                zlibInflate(b.rzip.data() + at + 4, length, out.data() + o, 131072, 15);
                at += 4 + length;
            }
        } else {
            zlibInflate(b.freezeDeflated.data(), b.freezeDeflated.size(), out.data(), b.freeze.size(), -15);
        }
        benchmark::DoNotOptimize(out);
    }
}

void inflateWithLibdeflate(benchmark::State& state)
{
    const Buffers& b = buffers();
    Bytes out(std::max(b.rzipData.size(), b.freeze.size()));
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            for (std::size_t at = kRzipHeader, o = 0; at < b.rzip.size(); o += 131072) {
                const std::uint32_t length = le32(b.rzip, at);
                libdeflate_zlib_decompress(decompressor, b.rzip.data() + at + 4, length, out.data() + o, 131072,
                                           nullptr);
                at += 4 + length;
            }
        } else {
            libdeflate_deflate_decompress(decompressor, b.freezeDeflated.data(), b.freezeDeflated.size(), out.data(),
                                          b.freeze.size(), nullptr);
        }
        benchmark::DoNotOptimize(out);
    }
    libdeflate_free_decompressor(decompressor);
}

void deflateWithZlib(benchmark::State& state)
{
    const Buffers& b = buffers();
    Bytes out;
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        if (state.range(0) == 0) {
            for (std::size_t at = 0; at < b.rzipData.size(); at += 131072)
                total += zlibDeflate(b.rzipData.data() + at, std::min<std::size_t>(131072, b.rzipData.size() - at), out, 15);
        } else {
            total = zlibDeflate(b.freeze.data(), b.freeze.size(), out, -15);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(std::to_string(total) + " bytes");
}

void deflateWithLibdeflate(benchmark::State& state)
{
    const Buffers& b = buffers();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
    Bytes out(libdeflate_deflate_compress_bound(compressor, b.freeze.size()) + 1024);
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        if (state.range(0) == 0) {
            for (std::size_t at = 0; at < b.rzipData.size(); at += 131072)
                total += libdeflate_zlib_compress(compressor, b.rzipData.data() + at,
                                                  std::min<std::size_t>(131072, b.rzipData.size() - at), out.data(),
                                                  out.size());
        } else {
            total = libdeflate_deflate_compress(compressor, b.freeze.data(), b.freeze.size(), out.data(), out.size());
        }
        benchmark::DoNotOptimize(out);
    }
    libdeflate_free_compressor(compressor);
    state.SetLabel(std::to_string(total) + " bytes");
}

void floorLoadRzip(benchmark::State& state)
{
    floorLoadRzipOf(state, rzipFolder());
}
void coreLoadRzip(benchmark::State& state)
{
    coreLoadRzipOf(state, rzipFolder());
}
void floorSaveRzip(benchmark::State& state)
{
    floorSaveRzipOf(state, rzipFolder());
}
void coreSaveRzip(benchmark::State& state)
{
    coreSaveRzipOf(state, rzipFolder());
}
void floorLoadBsnesRzip(benchmark::State& state)
{
    floorLoadRzipOf(state, bsnesRzipFolder());
}
void coreLoadBsnesRzip(benchmark::State& state)
{
    coreLoadRzipOf(state, bsnesRzipFolder());
}
void floorSaveBsnesRzip(benchmark::State& state)
{
    floorSaveRzipOf(state, bsnesRzipFolder());
}
void coreSaveBsnesRzip(benchmark::State& state)
{
    coreSaveRzipOf(state, bsnesRzipFolder());
}

void floorLoadMesen2(benchmark::State& state)
{
    floorLoadRzipOf(state, mesen2Folder());
}
void coreLoadMesen2(benchmark::State& state)
{
    coreLoadRzipOf(state, mesen2Folder());
}
void floorSaveMesen2(benchmark::State& state)
{
    floorSaveRzipOf(state, mesen2Folder());
}
void coreSaveMesen2(benchmark::State& state)
{
    coreSaveRzipOf(state, mesen2Folder());
}

// The one stored member of a .bsz as bsnes writes it: where its data begins
// behind the local header, and its length.
struct BszMember {
    std::size_t at = 0;
    std::size_t size = 0;
};

BszMember memberOf(const Bytes& archive)
{
    const std::size_t nameLength = archive[26] | archive[27] << 8;
    const std::size_t extraLength = archive[28] | archive[29] << 8;
    return {30 + nameLength + extraLength, le32(archive, 18)};
}

Bytes blobOfBst(const Bytes& archive, const BszMember& member)
{
    const std::size_t stateLength = le32(archive, member.at + 4);
    const std::span<const std::uint8_t> coded(archive.data() + member.at + 12, stateLength);
    return formats::decodeBsnesRle(coded, 4 * 1024 * 1024).data;
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// The archive again around a new member: the local header with the new
// checksum and lengths, the member, the central directory's entry likewise,
// and the end record with the directory's new place.
Bytes rezipped(const Bytes& old, const BszMember& member, const Bytes& bst)
{
    const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, bst.data(), static_cast<uInt>(bst.size())));
    Bytes out(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(member.at));
    putLe32(out, 14, crc);
    putLe32(out, 18, static_cast<std::uint32_t>(bst.size()));
    putLe32(out, 22, static_cast<std::uint32_t>(bst.size()));
    out.insert(out.end(), bst.begin(), bst.end());
    const std::size_t directory = out.size();
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(member.at + member.size), old.end());
    putLe32(out, directory + 16, crc);
    putLe32(out, directory + 20, static_cast<std::uint32_t>(bst.size()));
    putLe32(out, directory + 24, static_cast<std::uint32_t>(bst.size()));
    putLe32(out, out.size() - 22 + 16, static_cast<std::uint32_t>(directory));
    return out;
}

void floorLoadBsz(benchmark::State& state)
{
    const RzipFolder& files = bszFolder();
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    for (auto _ : state) {
        const Bytes archive = readFile(files.floorPath());
        Bytes blob = blobOfBst(archive, memberOf(archive));
        benchmark::DoNotOptimize(blob);
    }
}

void coreLoadBsz(benchmark::State& state)
{
    coreLoadRzipOf(state, bszFolder());
}

void floorSaveBsz(benchmark::State& state)
{
    const RzipFolder& files = bszFolder();
    if (!files.present()) {
        state.SkipWithError("the sample is not there");
        return;
    }
    const std::string& path = files.floorPath();
    const std::string temporary = files.folder() + "/floor.tmp";
    const std::size_t goldAt = files.memoryAt() + kGoldAddress;
    std::size_t turn = firstTurn(path);
    for (auto _ : state) {
        awaitNextFileTime(state);
        const Bytes old = readFile(path);
        const BszMember member = memberOf(old);
        Bytes blob = blobOfBst(old, member);
        std::memcpy(blob.data() + goldAt, &kGolds[turn], 4);
        const Bytes coded = formats::encodeBsnesRle(blob);
        const std::size_t previewAt = member.at + 12 + le32(old, member.at + 4);
        Bytes bst(old.begin() + static_cast<std::ptrdiff_t>(member.at),
                  old.begin() + static_cast<std::ptrdiff_t>(member.at + 12));
        putLe32(bst, 4, static_cast<std::uint32_t>(coded.size()));
        bst.insert(bst.end(), coded.begin(), coded.end());
        bst.insert(bst.end(), old.begin() + static_cast<std::ptrdiff_t>(previewAt),
                   old.begin() + static_cast<std::ptrdiff_t>(member.at + member.size));
        const Bytes file = rezipped(old, member, bst);
        if (!bench::replaceFile(files.folder(), temporary, path, file)) {
            state.SkipWithError("write, sync or rename failed");
            break;
        }
        turn = 1 - turn;
    }
}

void coreSaveBsz(benchmark::State& state)
{
    coreSaveRzipOf(state, bszFolder());
}

} // namespace

BENCHMARK(floorLoadRzip)->Apply(bench::onWallClock);
BENCHMARK(coreLoadRzip)->Apply(bench::onWallClock);
BENCHMARK(floorSaveRzip)->Apply(bench::onWallClock);
BENCHMARK(coreSaveRzip)->Apply(bench::onWallClock);
BENCHMARK(floorLoadBsnesRzip)->Apply(bench::onWallClock);
BENCHMARK(coreLoadBsnesRzip)->Apply(bench::onWallClock);
BENCHMARK(floorSaveBsnesRzip)->Apply(bench::onWallClock);
BENCHMARK(coreSaveBsnesRzip)->Apply(bench::onWallClock);
BENCHMARK(floorLoadMesen2)->Apply(bench::onWallClock);
BENCHMARK(coreLoadMesen2)->Apply(bench::onWallClock);
BENCHMARK(floorSaveMesen2)->Apply(bench::onWallClock);
BENCHMARK(coreSaveMesen2)->Apply(bench::onWallClock);
BENCHMARK(floorLoadBsz)->Apply(bench::onWallClock);
BENCHMARK(coreLoadBsz)->Apply(bench::onWallClock);
BENCHMARK(floorSaveBsz)->Apply(bench::onWallClock);
BENCHMARK(coreSaveBsz)->Apply(bench::onWallClock);
BENCHMARK(inflateWithZlib)->ArgName("freeze")->Arg(0)->Arg(1)->Apply(bench::onWallClock);
BENCHMARK(inflateWithLibdeflate)->ArgName("freeze")->Arg(0)->Arg(1)->Apply(bench::onWallClock);
BENCHMARK(deflateWithZlib)->ArgName("freeze")->Arg(0)->Arg(1)->Apply(bench::onWallClock);
BENCHMARK(deflateWithLibdeflate)->ArgName("freeze")->Arg(0)->Arg(1)->Apply(bench::onWallClock);
