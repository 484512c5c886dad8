// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Noticing what a program that takes no lock did to a file while a save
// wrote to it.
//
// An emulator may save its slot at any moment without looking at locks: it
// cuts the file to nothing and writes it again, or renames a new file over
// it. The lock cannot stop that, so a save measures the file again before
// each write, never to grow a file cut short meanwhile, and after its final
// sync compares the file at the path with the one it wrote.
#pragma once

#include "state/game/state_values.h"
#include "state/os/byte_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelmar {

/// A run of bytes a save changes in place: what the file held there under
/// the lock, and what the save puts there. Only these bytes are written, so
/// an emulator that rewrote the file in place meanwhile never gets bytes of
/// the older file written back over its own.
struct ChangedRun {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> old;
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] std::int64_t end() const { return offset + static_cast<std::int64_t>(bytes.size()); }
};

/// What a file holds around a save's runs, read in bounded pieces.
struct FileAroundRuns {
    /// The checksum of the whole file with each run's old bytes in place of
    /// what it holds there: the same as under the lock unless another
    /// program changed a byte the save does not mean to change.
    std::uint64_t outside = 0;
    bool runsOld = true; ///< every run holds its old bytes
    bool runsNew = true; ///< every run holds the save's bytes
    bool someRunNew = false; ///< at least one run holds all of the save's bytes
    std::string error;   ///< a read failed
};

/// Reads the first `size` bytes of `file` and compares them with `runs`.
/// `piece` is the buffer it reads into, kept by the caller across the
/// several looks one save takes, so that each is a read and no more.
[[nodiscard]] FileAroundRuns readAroundRuns(ByteFile& file, std::int64_t size, std::span<const ChangedRun> runs,
                                            std::vector<std::uint8_t>& piece);

/// What became of a save's values in a file that another program wrote meanwhile.
enum class ValuesInFile : std::uint8_t {
    None,     ///< never written, or written over by the other program
    TakenOut, ///< written in the same instant, then put back as they were
    Left,     ///< some are in it, and putting them back failed
};

/// Why a save failed when another program (an emulator saving its slot)
/// renamed a new file over the name or rewrote the file after the save read
/// it: that program's save was kept as it wrote it, and nothing of it was
/// touched. `valuesInIt` says what became of this save's values.
[[nodiscard]] std::string savedMeanwhileReason(ValuesInFile valuesInIt = ValuesInFile::None);

/// Before a write that ends at `writeEnd`: refuses it when the file is no
/// longer `sizeUnderLock` bytes long, so a file cut short is never extended.
/// `written` says what the save had written before, for the message.
[[nodiscard]] std::optional<FileError> checkBeforeWrite(ByteFile& file, const std::string& path,
                                                        std::int64_t sizeUnderLock, std::int64_t writeEnd,
                                                        bool written);

/// After the final sync: whether the path still names the file written and
/// it is as long as it was under the lock. If not, what another program did
/// and where this save's values went. Files in memory pass.
[[nodiscard]] std::optional<FileError> checkStillInPlace(ByteFile& file, const std::string& path,
                                                         std::int64_t sizeUnderLock);

} // namespace quelmar
