// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "set_command.h"

#include "field_assignment.h"
#include "usage_text.h"
#include "state/load_state.h"

#include <ostream>

namespace quelmar::cli {

namespace {

void reportFileError(const FileError& error, std::ostream& err)
{
    err << kProgramName << ": " << error.path << ": " << error.reason << "\n";
}

} // namespace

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
    // The editor only ever saves a file it could load, so a file that is too
    // short to be a save state is refused here too, even when the bytes
    // being set would happen to fit.
    const LoadResult loaded = loadState(command.path);
    if (!loaded.ok()) {
        reportFileError(*loaded.error, err);
        return ExitStatus::FileError;
    }
    const SaveResult saved = saveState(command.path, *built.request);
    for (const std::string& refusal : saved.refusals)
        err << kProgramName << ": " << refusal << "\n";
    if (!saved.refusals.empty())
        return ExitStatus::UsageError;
    if (saved.error) {
        reportFileError(*saved.error, err);
        return ExitStatus::FileError;
    }
    return ExitStatus::Success;
}

} // namespace quelmar::cli
