// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How backups are named on disk: one folder per save state, one file per
// backup, named by its place in the order backups were kept, the time it was
// taken and the checksum of its bytes.
#pragma once

#include <chrono>
#include <cstdint>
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

/// What a backup's file name tells.
struct BackupName {
    /// Its place in the order backups of one file were kept, from 1; each
    /// new one gets a higher number than any in its folder. 0 for a backup
    /// kept by a version without numbers, which is older than all numbered ones.
    std::uint64_t sequence = 0;
    /// When it was taken, by the clock of that moment: shown, never used to
    /// order backups, since a clock can be wrong or set back.
    std::chrono::system_clock::time_point taken;
    /// The checksum of its bytes when it was kept (see checksum.h); none for
    /// a backup kept by a version without checksums.
    std::optional<std::uint64_t> checksum;
};

/// The file name of a backup: its number (ten digits), the time in UTC to the
/// nanosecond and the checksum (16 hex digits),
/// "0000000042-20261212T130307.123456789Z-0123456789abcdef.backup".
[[nodiscard]] std::string backupFileName(std::uint64_t sequence, std::chrono::system_clock::time_point taken,
                                         std::uint64_t checksum);

/// The name earlier versions gave a backup, by its time alone,
/// "20261212T130307.123456789Z.backup". Such backups are still read.
[[nodiscard]] std::string timeOnlyBackupFileName(std::chrono::system_clock::time_point taken);

/// What a backup's name tells, in either form; nothing for any other name,
/// temporary files and records of saves in progress included.
[[nodiscard]] std::optional<BackupName> parseBackupFileName(std::string_view name);

} // namespace quelmar
