// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A FILE argument that may name one state of an archive of several (a bsnes
// .bsz): "game.bsz:1", "game.bsz:Quick/Undo", "game.bsz:Managed/NAME".
#pragma once

#include <string>

namespace quelmar {

struct StateArgument {
    std::string path; ///< the file
    std::string slot; ///< the state in it; empty when none was named
};

/// Splits an argument into its file and slot. An argument that names an
/// existing file is that file, colons and all; otherwise it is split at the
/// first colon before which an existing file is named. An argument that
/// names no file either way is the file it names, for the command to find
/// missing.
[[nodiscard]] StateArgument splitStateArgument(const std::string& argument);

/// The argument again: "PATH" or "PATH:SLOT".
[[nodiscard]] std::string joinedArgument(const StateArgument& argument);

} // namespace quelmar
