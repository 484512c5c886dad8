// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How backups are named on disk: one folder per save state, one file per
// backup, named by the time it was taken.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quelmar {

/// The name of the folder that holds the backups of the save state at
/// `absolutePath`: the file's own name, so a person browsing the folder
/// recognises it, then a dash and 16 hex digits of a hash of the whole path,
/// which tells apart two files of the same name in different folders,
/// e.g. "slot.zst-8c3f0e4ab2d91f67".
[[nodiscard]] std::string backupFolderName(std::string_view absolutePath);

/// The file name of a backup taken at `taken`: the time in UTC to the
/// nanosecond, "20261212T130307.123456789Z.backup", so that names sort by
/// time and two backups within one second still get names of their own.
[[nodiscard]] std::string backupFileName(std::chrono::system_clock::time_point taken);

/// The time a backup's file name holds; nothing for any other name,
/// temporary files included.
[[nodiscard]] std::optional<std::chrono::system_clock::time_point> backupTimeFromName(std::string_view name);

} // namespace quelmar
