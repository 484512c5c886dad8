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
#include <string>

namespace quelmar {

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
