// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mednafen_run.h"

#include "child_process.h"
#include "emulator_paths.h"
#include "test_files.h"

#include <signal.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace quelmar::emu {

namespace {

// About a dozen frames of 48 kHz stereo sound: the ROM stored its pattern in
// the first one.
constexpr std::uintmax_t kRecordedSound = 48 * 1024;

std::uintmax_t sizeOf(const std::string& path)
{
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

} // namespace

std::string mednafenAutosave(const std::string& folder)
{
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/.mednafen/mcs", none)) {
        if (entry.path().extension() == ".mca")
            return entry.path().string();
    }
    return {};
}

std::string runMednafen(const MednafenRun& run, std::chrono::milliseconds timeout)
{
    const std::string log = run.folder + "/mednafen.log";
    const std::string sound = run.folder + "/sound.wav";
    std::filesystem::remove(sound);
    ChildProcess mednafen({{kMednafen, "-autosave", "1", "-force_module", run.module, "-video.driver", "softfb",
                            "-video.fs", "0", "-sound", "1", "-sound.driver", "sdl", "-soundrecord", sound, run.rom},
                           environmentWith({"HOME=" + run.folder, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                            "DISPLAY", "WAYLAND_DISPLAY"}),
                           log,
                           {},
                           run.folder});
    const auto fail = [&](const std::string& what) {
        mednafen.kill();
        const std::string output = readText(log);
        throw std::runtime_error(what + "\n--- the end of mednafen's output (" + log + ") ---\n" +
                                 output.substr(output.size() > 4000 ? output.size() - 4000 : 0));
    };

    if (!waitUntil([&] { return sizeOf(sound) >= kRecordedSound || !mednafen.running(); }, timeout))
        fail("mednafen emulated no frames in time");
    if (!mednafen.running())
        fail("mednafen ended before it emulated a frame");
    mednafen.signal(SIGTERM);
    const std::optional<int> status = mednafen.waitFor(timeout);
    if (!status)
        fail("mednafen did not close the game in time");
    if (*status != 0)
        fail("mednafen ended with status " + std::to_string(*status));
    const std::string state = mednafenAutosave(run.folder);
    if (state.empty())
        fail("mednafen left no autosave state");
    return state;
}

} // namespace quelmar::emu
