// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_messages.h"

#include "usage_text.h"

#include <ostream>

namespace quelmar::cli {

void reportFileError(const FileError& error, std::ostream& err)
{
    err << kProgramName << ": " << error.path << ": " << error.reason;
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

} // namespace quelmar::cli
