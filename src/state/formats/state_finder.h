// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the emulators keep their save states on this machine, and the
// states in those folders: players rarely know where to look.
#pragma once

#include "state_format.h"

#include <chrono>
#include <string>
#include <vector>

namespace quelmar {

/// The places the emulators' folders are worked out from.
struct EmulatorHomes {
    std::string home;         ///< the user's home folder
    std::string configHome;   ///< $XDG_CONFIG_HOME, or ~/.config
    std::string mednafenHome; ///< $MEDNAFEN_HOME, or ~/.mednafen

    /// From the environment (HOME, falling back to the password database;
    /// XDG_CONFIG_HOME and MEDNAFEN_HOME when they are absolute paths).
    [[nodiscard]] static EmulatorHomes fromEnvironment();
};

/// One emulator's folder of save states.
struct StateFolder {
    std::string emulator; ///< "RetroArch", "Snes9x", "mednafen", "Mesen 2", "ZSNES"
    std::string path;
};

/// The emulators' state folders that exist, in a fixed order: RetroArch's
/// savestate_directory from its configuration (or its default folder, also
/// for the Flatpak build), Snes9x's SaveStateDirectory and ~/.snes9x/snapshots,
/// mednafen's filesys.path_state (by default ~/.mednafen/mcs), Mesen 2's
/// default ~/.config/Mesen2/SaveStates, ~/.zsnes, and standalone bsnes's
/// Path/States from its settings.bml or, when that is empty as it is by
/// default, the folder it last opened a game from, since it keeps the .bsz
/// beside the game.
[[nodiscard]] std::vector<StateFolder> emulatorStateFolders(const EmulatorHomes& homes = EmulatorHomes::fromEnvironment());

/// A save state found in a folder.
struct FoundState {
    std::string path;
    std::chrono::system_clock::time_point modified;
    StateFormat format;  ///< when the editor can open it
    std::string problem; ///< why it cannot, when it cannot
    /// For a file that holds several states (a bsnes .bsz archive): the
    /// slot, by its short name ("1", "Quick/Undo", "Managed/NAME"); each
    /// slot is an entry of its own, dated as the archive dates it.
    std::string slot;
};

/// The files in the folders and in their subfolders two levels down
/// (RetroArch sorts states by core and by game) whose names an emulator
/// gives its states, each opened to tell its format, newest first. A file
/// reached through two folders is listed once.
[[nodiscard]] std::vector<FoundState> findStates(const std::vector<std::string>& folders);

} // namespace quelmar
