// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restore_command.h"

#include "backups_command.h"
#include "file_messages.h"
#include "usage_text.h"
#include "state/save_state.h"

#include <ostream>

namespace quelmar::cli {

ExitStatus runRestore(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    std::optional<BackupStore> store = userBackupStore(command.path, err);
    if (!store)
        return ExitStatus::FileError;
    const std::vector<BackupEntry> backups = store->list(command.path);
    if (command.backupNumber > backups.size()) {
        err << kProgramName << ": " << command.path << ": "
            << (backups.empty() ? std::string("there are no backups of this file")
                                : "there are only " + std::to_string(backups.size()) + " backups of this file")
            << "; nothing was written\n";
        return ExitStatus::FileError;
    }
    const BackupEntry& chosen = backups[command.backupNumber - 1];
    const BackupBytes bytes = store->read(chosen);
    if (!bytes.ok()) {
        reportFileError(*bytes.error, err);
        return ExitStatus::FileError;
    }
    SaveOptions options;
    options.backups = &*store;
    const SaveResult restored = restoreState(command.path, bytes.bytes, options);
    if (restored.error) {
        reportFileError(*restored.error, err);
        return ExitStatus::FileError;
    }
    out << command.path << ": " << (restored.changedBytes ? "restored" : "already held")
        << " the backup of " << localIsoTime(chosen.taken, fractionDigitsOf(backups))
        << (restored.changedBytes ? "; what it replaced is now backup 1\n" : "; nothing was written\n");
    return ExitStatus::Success;
}

} // namespace quelmar::cli
