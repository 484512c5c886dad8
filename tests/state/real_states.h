// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The save states real emulators wrote (tests/data/states/), and copies of
// them compressed or decompressed with zlib, so that what the core reads
// and writes is checked by a library other than its own.
#pragma once

#include "state/transaction/save_state.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::test {

/// A file of tests/data/states/, e.g. "snes9x/snes9x_rom.frz".
[[nodiscard]] std::vector<std::uint8_t> realState(std::string_view relativePath);

/// A file of the shared set of real states beside the project
/// (../shared/states/), e.g. "bsnes/bsnes115_rom_echo.bin"; empty when the
/// set is not there, and the test skips.
[[nodiscard]] std::vector<std::uint8_t> sharedState(std::string_view relativePath);

/// One gzip member of the bytes, written with zlib; with `name`, the header
/// carries it (FNAME), as gzip writes a file's name.
[[nodiscard]] std::vector<std::uint8_t> gzipped(std::span<const std::uint8_t> bytes, std::string_view name = {});

/// A RetroArch RZIP file of the bytes in chunks of `chunkSize`, written with zlib.
[[nodiscard]] std::vector<std::uint8_t> rzipped(std::span<const std::uint8_t> bytes, std::uint32_t chunkSize);

/// A zlib stream of the bytes, written with zlib.
[[nodiscard]] std::vector<std::uint8_t> zlibStream(std::span<const std::uint8_t> bytes);

/// The bytes of a zlib stream that fills `stream` exactly, inflated with
/// zlib. Throws when it is damaged.
[[nodiscard]] std::vector<std::uint8_t> zlibInflated(std::span<const std::uint8_t> stream);

/// One member of a ZIP archive.
struct ZipMember {
    std::string name;
    std::vector<std::uint8_t> bytes; ///< uncompressed
    bool deflated = false;           ///< stored deflated rather than as it is
};

/// A ZIP archive of the members, in their order, written with libzip.
[[nodiscard]] std::vector<std::uint8_t> zipped(const std::vector<ZipMember>& members);

/// The members of a ZIP archive, read with libzip, every checksum checked
/// and every local header compared with the central directory. Throws when
/// the archive is damaged.
[[nodiscard]] std::vector<ZipMember> unzipped(std::span<const std::uint8_t> archive);

/// The serializer blob of a standalone bsnes .bst, decoded as bsnes itself
/// decodes it: from the end of the 12-byte header through everything that
/// follows, until the length the coding gives is reached.
[[nodiscard]] std::vector<std::uint8_t> bstBlobAsBsnesReadsIt(std::span<const std::uint8_t> bst);

/// The data of a gzip or RZIP file, inflated with zlib, or of a bsnes .bsz
/// of one state (its blob); any other bytes as they are. A Mesen 2 state's
/// data is its bytes up to the body's inflated size, then the body inflated
/// (its compressed length and stream, which another deflater writes
/// otherwise, left out). Throws when the compressed data is damaged.
[[nodiscard]] std::vector<std::uint8_t> decompressed(std::span<const std::uint8_t> file);

/// Where the data of two files (decompressed as above) differ besides the
/// bytes `request` writes into the game memory at `memoryAt`: the offsets, at
/// most ten, or {-1} when the data's lengths differ. Empty when a save
/// changed only what it was asked to.
[[nodiscard]] std::vector<std::int64_t> changesBesidesTheEdits(std::span<const std::uint8_t> before,
                                                               std::span<const std::uint8_t> after,
                                                               std::int64_t memoryAt, const SaveRequest& request);

/// Saves `request` into a copy of `before` in a folder of its own and checks,
/// as a test, that the save succeeded, changed nothing in the data besides
/// the edits into the game memory at `memoryAt`, and that the copy loads with
/// each edited field holding what its text stores (and as `format`, unless
/// that is empty).
void expectASaveChangesOnlyTheEdits(std::span<const std::uint8_t> before, std::int64_t memoryAt,
                                    const SaveRequest& request, std::string_view format = {});

/// One run of the pattern the test ROM stores in WRAM: `length` bytes from
/// `address` on, counting up from `first`.
struct PatternRun {
    int address;
    std::uint8_t first;
    int length;
};

/// Every run, as tests/data/states/README.md lists them.
[[nodiscard]] std::span<const PatternRun> romPattern();

/// Where the first difference between the game memory and the pattern lies,
/// or -1 when every run is there.
[[nodiscard]] int firstPatternMismatch(std::span<const std::uint8_t> memory);

} // namespace quelmar::test
