// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One run of our libretro front end (libretro_run.cpp) on a core and a ROM:
// how every libretro core's test makes, loads and saves the core's data.
#pragma once

#include "child_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace quelmar::emu {

/// How long one run may take: loading a core, a few hundred frames, a save.
inline constexpr std::chrono::seconds kFrontEndTimeout{60};

/// Runs the front end on `core` and `rom` with `options`, its output logged
/// under `logStem`. A run that overstays kFrontEndTimeout fails the test
/// and comes back as timed out.
[[nodiscard]] ProcessResult runFrontEnd(const std::string& core, const std::string& rom,
                                        const std::vector<std::string>& options, const std::string& logStem);

} // namespace quelmar::emu
