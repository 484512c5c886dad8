// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing into a save state whatever its format: the step between opening
// and locking the file (save_state.cpp) and the write itself, in place
// (commitWrites) or whole (file_replacement.h).
#pragma once

#include "save_state.h"
#include "state/os/byte_file.h"
#include "state/os/file_place.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelmar {

/// Finds out what the locked file is and writes game-memory writes into it:
/// in place where its game memory lies uncompressed at a fixed place, else
/// by decoding it, laying the writes over its game memory and replacing it
/// with the same container under the same compression, through `place`, the
/// folder the file was opened in. The caller holds an exclusive lock and has
/// checked that the place's name still holds the file.
[[nodiscard]] SaveResult writeIntoLockedState(const FilePlace& place, ByteFile& file, const std::string& path,
                                              const std::vector<ByteWrite>& memoryWrites, const SaveOptions& options);

} // namespace quelmar
