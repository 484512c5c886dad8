// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "set_command.h"

#include "field_assignment.h"
#include "file_messages.h"
#include "state/formats/state_argument.h"
#include "usage_text.h"

#include <cassert>
#include <ostream>

namespace quelmar::cli {

BuiltRequest buildSaveRequest(const CommandLine& command)
{
    ReadAssignments read = readAssignments(command.assignments);
    if (!read.errors.empty())
        return {std::nullopt, std::move(read.errors)};
    SaveRequest request;
    request.edits = std::move(read.edits);
    request.maxExperience = command.maxExperience;
    request.killEnemy = command.killEnemy;
    request.fillItemStorage = command.fillItemStorage;
    return {std::move(request), {}};
}

ExitStatus runSet(const CommandLine& command, std::ostream& err)
{
    const BuiltRequest built = buildSaveRequest(command);
    if (!built.request) {
        for (const std::string& error : built.errors)
            err << kProgramName << ": " << error << "\n";
        return ExitStatus::UsageError;
    }
    // A save killed half-way is put right first, so this one starts from
    // the file as it was before that one.
    const StateArgument argument = splitStateArgument(command.path);
    if (!repairBeforeUse(argument.path, err))
        return ExitStatus::FileError;
    // One open, locked, for the checks and the writes alike, so the file
    // checked is the file written. The core refuses a file too short to be
    // a save state, even when the bytes being set would happen to fit.
    std::optional<BackupStore> store;
    SaveOptions options;
    options.slot = argument.slot;
    if (command.keepBackup) {
        store = userBackupStore(argument.path, err);
        if (!store)
            return ExitStatus::FileError;
        options.backups = &*store;
    }
    const SaveResult saved = saveState(argument.path, *built.request, options);
    // Every value went through the core's conversion when the command line
    // was read (field_assignment.cpp), so the save refuses none of them.
    assert(saved.refusals.empty());
    warnIfUnlocked(saved, argument.path, err);
    if (saved.error) {
        reportFileError(*saved.error, err);
        return ExitStatus::FileError;
    }
    return ExitStatus::Success;
}

} // namespace quelmar::cli
