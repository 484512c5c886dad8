// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state: the editor's load and save for scripts.
#include "backups_command.h"
#include "command_line.h"
#include "diff_command.h"
#include "exit_status.h"
#include "find_command.h"
#include "restore_command.h"
#include "set_command.h"
#include "show_command.h"
#include "usage_text.h"

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

using namespace quelmar::cli;

namespace {

ExitStatus run(const CommandLine& command)
{
    switch (command.action) {
    case Action::Help:
        std::cout << usageText();
        return ExitStatus::Success;
    case Action::Version:
        std::cout << versionText();
        return ExitStatus::Success;
    case Action::Show:
        return runShow(command, std::cout, std::cerr);
    case Action::Set:
        return runSet(command, std::cerr);
    case Action::Diff:
        return runDiff(command, std::cout, std::cerr);
    case Action::Backups:
        return runBackups(command, std::cout, std::cerr);
    case Action::Restore:
        return runRestore(command, std::cout, std::cerr);
    case Action::Find:
        return runFind(command, std::cout, std::cerr);
    }
    return ExitStatus::UsageError;
}

} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit below the item storage's position must fail the write
    // (which the save then undoes and reports), not kill the tool half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.command) {
        std::vector<std::string> errors{parsed.error};
        errors.insert(errors.end(), parsed.moreErrors.begin(), parsed.moreErrors.end());
        // A refused set line has its fields checked too: one run tells every
        // refused argument, not one per try.
        if (parsed.refusedSet && !parsed.refusedSet->assignments.empty()) {
            const BuiltRequest fields = buildSaveRequest(*parsed.refusedSet);
            errors.insert(errors.end(), fields.errors.begin(), fields.errors.end());
        }
        for (const std::string& error : errors)
            std::cerr << kProgramName << ": " << error << "\n";
        std::cerr << "Try \"" << kProgramName << " --help\" for the commands and fields.\n";
        return static_cast<int>(ExitStatus::UsageError);
    }
    ExitStatus status = run(*parsed.command);
    // A script that redirects the output to a full disk must not be told
    // that everything was printed; for diff, not even that the files differ.
    std::cout.flush();
    const bool isDiff = parsed.command->action == Action::Diff;
    if (!std::cout && (status == ExitStatus::Success || isDiff)) {
        std::cerr << kProgramName << ": cannot write the output\n";
        status = isDiff ? ExitStatus::Trouble : ExitStatus::FileError;
    }
    return static_cast<int>(status);
}
