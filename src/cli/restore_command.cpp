// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restore_command.h"

#include "backups_command.h"
#include "file_messages.h"
#include "shown_name.h"
#include "state/formats/state_argument.h"
#include "usage_text.h"
#include "state/transaction/restore_state.h"

#include <ostream>

namespace quelmar::cli {

ExitStatus runRestore(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    const StateArgument argument = splitStateArgument(command.path);
    const std::string& path = argument.path;
    if (!repairBeforeUse(path, err))
        return ExitStatus::FileError;
    std::optional<BackupStore> store = userBackupStore(path, err);
    if (!store)
        return ExitStatus::FileError;
    BackupListing listing = store->list(path);
    if (listing.error) {
        listing.error->reason += "; nothing was written";
        reportFileError(*listing.error, err);
        return ExitStatus::FileError;
    }
    const std::vector<BackupEntry>& backups = listing.entries;
    if (command.backupNumber > backups.size()) {
        err << kProgramName << ": " << shownPath(path) << ": "
            << (backups.empty() ? std::string("there are no backups of this file")
                                : "there are only " + std::to_string(backups.size()) + " backups of this file")
            << "; nothing was written\n";
        return ExitStatus::FileError;
    }
    const BackupEntry& chosen = backups[command.backupNumber - 1];
    // A slot of an archive is put back alone: the others stay as they are now.
    const SaveResult restored = restoreState(path, *store, chosen, kDefaultLockWait, argument.slot);
    warnIfUnlocked(restored, path, err);
    if (restored.error) {
        reportFileError(*restored.error, err);
        return ExitStatus::FileError;
    }
    const std::string done = shownPath(joinedArgument(argument)) + ": " +
                             (restored.changedBytes ? "restored" : "already held") +
                             " the backup of " + localIsoTime(chosen.taken, fractionDigitsOf(backups)) +
                             (restored.changedBytes ? "; what it replaced is now backup 1" : "; nothing was written");
    out << done << "\n" << std::flush;
    // A script that sees the run fail may run it again, and restoring the
    // newest backup again would undo this restore: it must hear that the
    // restore itself was done.
    if (!out) {
        err << kProgramName << ": cannot write the output; what was done: " << done << "\n";
        return ExitStatus::FileError;
    }
    return ExitStatus::Success;
}

} // namespace quelmar::cli
