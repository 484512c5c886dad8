// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// mednafen on the test ROM, with no display, no keyboard and no sound card.
//
// mednafen has no command to save or load a state, but with its autosave
// setting it loads the game's autosave state (mcs/NAME.MD5.mca) when the
// game starts and writes it when the game closes, which SIGTERM does
// cleanly. SDL's dummy drivers stand in for the window and the sound
// device, and the sound mednafen records to a file tells, as it grows,
// that frames have been emulated. So one run plays the ROM from its
// autosave state (or from power-on when there is none) for a few frames and
// leaves the state it ended in behind, with no key presses to time.
#pragma once

#include <chrono>
#include <string>

namespace quelmar::emu {

struct MednafenRun {
    std::string rom;
    std::string module; ///< "snes_faust" or "snes"
    std::string folder; ///< mednafen's home (and its logs); kept across runs
};

/// Runs mednafen once as described above and returns the path of the
/// autosave state it wrote; throws std::runtime_error, with the end of
/// mednafen's output, when a step does not finish within `timeout`.
[[nodiscard]] std::string runMednafen(const MednafenRun& run,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(60));

/// The autosave state mednafen keeps in `folder` for its game, or empty when there is none.
[[nodiscard]] std::string mednafenAutosave(const std::string& folder);

} // namespace quelmar::emu
