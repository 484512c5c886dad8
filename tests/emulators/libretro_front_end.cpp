// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "libretro_front_end.h"

#include "emulator_paths.h"

#include <gtest/gtest.h>

namespace quelmar::emu {

ProcessResult runFrontEnd(const std::string& core, const std::string& rom, const std::vector<std::string>& options,
                          const std::string& logStem)
{
    std::vector<std::string> argv = {kLibretroRun, core, rom};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessResult run = runProcess(argv, logStem, kFrontEndTimeout);
    EXPECT_FALSE(run.timedOut) << "libretro-run " << logStem << " did not finish in time";
    return run;
}

} // namespace quelmar::emu
