// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Splitting quelmar-state's arguments into a command, its file and its
// options. Field names and values are checked later, against the field map.
#pragma once

#include "state/game/field_map.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::cli {

enum class Action { Help, Version, Show, Set, Diff, Backups, Restore, Find };

/// One NAME=VALUE argument, split at its first "=".
struct Assignment {
    std::string name;
    std::string value;
};

struct CommandLine {
    Action action = Action::Help;
    std::string path;                                ///< the first FILE
    std::vector<std::string> paths;                  ///< show, diff: every FILE; find: every FOLDER, in the order given
    bool json = false;                               ///< show, diff, backups, find: print JSON
    std::vector<Assignment> assignments;             ///< set: in the order given
    std::array<bool, kCharacterCount> maxExperience{}; ///< set: --max-exp
    std::array<bool, kEnemyCount> killEnemy{};         ///< set: --kill
    bool fillItemStorage = false;                    ///< set: --fill-items
    bool keepBackup = true;                          ///< set: false with --no-backup
    std::size_t backupNumber = 1;                    ///< restore: --from, 1 the newest
};

/// The parsed command line, or the reason it was refused.
struct ParsedCommandLine {
    std::optional<CommandLine> command;
    std::string error;
    /// set: every other argument refused besides `error`, in the order given.
    std::vector<std::string> moreErrors;
    /// set: what a refused line asks for as far as it could be read, so that
    /// its NAME=VALUE arguments are checked too and every refusal is told.
    std::optional<CommandLine> refusedSet;
};

/// Parses the arguments after the program name. "--help" and "--version"
/// win over everything else, so they work even on an otherwise bad line;
/// "--" ends the options, for a file whose name begins with "-".
[[nodiscard]] ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);

} // namespace quelmar::cli
