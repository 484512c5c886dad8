// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where Debian installs the emulators, and the message a test skips with
// when one is missing. The paths come from the build (see CMakeLists.txt);
// they are looked at when the test runs, so installing an emulator later
// needs no new configure.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace quelmar::emu {

/// The bsnes-mercury core of the given profile: "accuracy", "balanced" or "performance".
[[nodiscard]] inline std::string bsnesMercuryCore(const std::string& profile)
{
    return std::string(QUELMAR_LIBRETRO_DIR) + "/bsnes_mercury_" + profile + "_libretro.so";
}

/// The Debian package that installs it, for the skip message.
[[nodiscard]] inline std::string bsnesMercuryPackage(const std::string& profile)
{
    return "libretro-bsnes-mercury-" + profile;
}

inline constexpr const char* kRetroArch = QUELMAR_RETROARCH;
inline constexpr const char* kMednafen = QUELMAR_MEDNAFEN;
/// The front end the tests drive the cores with (tests/emulators/libretro_run.cpp).
inline constexpr const char* kLibretroRun = QUELMAR_LIBRETRO_RUN;
/// The driver of Mesen 2's emulation core (tests/emulators/mesen2_run.cpp).
inline constexpr const char* kMesen2Run = QUELMAR_MESEN2_RUN;
inline constexpr const char* kStateTool = QUELMAR_STATE_TOOL;

/// A core of the project's shared set (shared/emulators/libretro beside the
/// clone), built from the emulators' public sources for the cores Debian
/// lacks, such as Snes9x's.
[[nodiscard]] inline std::string sharedLibretroCore(const std::string& name)
{
    return std::string(QUELMAR_SHARED_EMULATORS) + "/libretro/" + name + "_libretro.so";
}

/// Empty when the shared core exists; otherwise the reason to skip.
/// A ROM of the shared set of real states (../shared/states/rom/), e.g.
/// "rom_echo.sfc", whose program keeps copying WRAM $1DC3 to $0200 and
/// $4C01 to $0201, for cores that show a front end no memory.
[[nodiscard]] inline std::string sharedRom(const std::string& name)
{
    return std::string(QUELMAR_SHARED_EMULATORS) + "/../states/rom/" + name;
}

[[nodiscard]] inline std::string missingSharedCore(const std::string& path)
{
    if (std::filesystem::exists(path))
        return {};
    return path + " is not there: the emulator tests need the shared emulator cores beside the project";
}

/// The program `name` as the shell finds it on PATH, or `name` when it is not there.
[[nodiscard]] inline std::string onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && std::filesystem::exists(candidate))
            return candidate.string();
    }
    return name;
}

/// Empty when `path` exists; otherwise the reason to skip, naming the package.
[[nodiscard]] inline std::string missing(const std::string& path, const std::string& package)
{
    if (std::filesystem::exists(path))
        return {};
    return path + " is not installed: install the Debian package " + package +
           " (./test installs it from scripts/packages/test.txt)";
}

} // namespace quelmar::emu
