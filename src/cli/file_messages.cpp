// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_messages.h"

#include "shown_name.h"
#include "usage_text.h"
#include "state/transaction/save_repair.h"

#include <cctype>
#include <ostream>

namespace quelmar::cli {

void reportFileError(const FileError& error, std::ostream& err)
{
    err << kProgramName << ": " << shownPath(error.path) << ": " << shownText(error.reason);
    if (error.problem == FileProblem::TooShortForItemStorage)
        err << " (--fill-items needs it; leave that option out to set the rest)";
    if (error.problem == FileProblem::BackupFailed)
        err << " (--no-backup saves without keeping a copy first)";
    err << "\n";
}

std::optional<BackupStore> userBackupStore(const std::string& statePath, std::ostream& err)
{
    std::string root = BackupStore::defaultRoot();
    if (root.empty()) {
        reportFileError({statePath, "no folder for backups: neither XDG_DATA_HOME nor HOME names one; nothing was written",
                         FileProblem::BackupFailed},
                        err);
        return std::nullopt;
    }
    return BackupStore(std::move(root));
}

bool repairBeforeUse(const std::string& path, std::ostream& err)
{
    const std::string root = BackupStore::defaultRoot();
    if (root.empty())
        return true;
    const SaveRepair repair = repairInterruptedSave(BackupStore(root), path);
    std::string message = repairMessage(repair, shownPath(path));
    if (!message.empty()) {
        // A line of its own, like every other message: "quelmar-state: the ..."
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        err << kProgramName << ": " << shownText(message) << "\n";
    }
    return repair.outcome != RepairOutcome::Failed;
}

void warnIfUnlocked(const SaveResult& result, const std::string& path, std::ostream& err)
{
    if (!result.unlocked)
        return;
    err << kProgramName << ": warning: " << shownPath(path)
        << ": the file system keeps no locks, so this was written without one; another program could have "
           "written to the file at the same moment\n";
}

} // namespace quelmar::cli
