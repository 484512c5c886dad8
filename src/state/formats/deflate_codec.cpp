// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "deflate_codec.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace quelmar::formats {

namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};
struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, FreeDecompressor>;
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// libdeflate answers a failed allocation with null, like malloc; the rest
// of the program learns of it the way it learns of any other.
Decompressor newDecompressor()
{
    Decompressor decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    return decompressor;
}

Compressor newCompressor()
{
    Compressor compressor(libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor)
        throw std::bad_alloc();
    return compressor;
}

template <typename Bound, typename Compress>
std::vector<std::uint8_t> compressWith(std::span<const std::uint8_t> bytes, Bound bound, Compress compress)
{
    const Compressor compressor = newCompressor();
    std::vector<std::uint8_t> out(bound(compressor.get(), bytes.size()));
    // The bound is an upper limit for any input, so this cannot run short.
    out.resize(compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size()));
    return out;
}

} // namespace

Inflated inflateRaw(std::span<const std::uint8_t> data, std::size_t limit)
{
    const Decompressor decompressor = newDecompressor();
    // Room for the most that is accepted, left uninitialised: it costs
    // nothing until written, and a bomb stops when it is full.
    const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(limit);
    Inflated inflated;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor.get(), data.data(), data.size(), room.get(), limit, &inflated.consumed, &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        inflated.outcome = Inflated::Outcome::TooLarge;
    } else if (result == LIBDEFLATE_SUCCESS) {
        inflated.outcome = Inflated::Outcome::Done;
        inflated.bytes.assign(room.get(), room.get() + produced);
    }
    return inflated;
}

std::optional<std::vector<std::uint8_t>> inflateZlib(std::span<const std::uint8_t> stream, std::size_t size)
{
    const Decompressor decompressor = newDecompressor();
    std::vector<std::uint8_t> bytes(size);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(decompressor.get(), stream.data(), stream.size(),
                                                                   bytes.data(), size, &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS || produced != size || consumed != stream.size())
        return std::nullopt;
    return bytes;
}

std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> bytes)
{
    return compressWith(bytes, libdeflate_deflate_compress_bound, libdeflate_deflate_compress);
}

std::vector<std::uint8_t> deflateZlib(std::span<const std::uint8_t> bytes)
{
    return compressWith(bytes, libdeflate_zlib_compress_bound, libdeflate_zlib_compress);
}

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes)
{
    return libdeflate_crc32(0, bytes.data(), bytes.size());
}

} // namespace quelmar::formats
