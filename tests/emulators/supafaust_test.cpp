// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Beetle Supafaust's libretro core (the shared emulator set), driven through
// our own libretro front end. The core shows a front end no memory, and it
// answers "loaded" even for data whose section markers are off, changing
// nothing then; so what it really loaded is seen through the echo ROM, whose
// program keeps copying WRAM $1DC3 to $0200 and $4C01 to $0201. After
// loading an edited state and running, the core's next state holds the
// edited $4C01 at $0201 too, which only a core that ran on the edited memory
// can write. The game memory is read from the core's states at the place
// the shared set's README gives (0x60, the aligned start of section SNES's
// data), not by quelmar-state.
#include "echo_round_trip.h"
#include "emulator_paths.h"
#include "libretro_front_end.h"
#include "row_names.h"
#include "test_rom.h"
#include "wram_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace quelmar::emu;

constexpr std::size_t kWramAt = 0x60;

enum class Container : std::uint8_t { Bare, RetroArch };

struct SupafaustRow {
    const char* name;
    Container container;
    const char* format; ///< as show prints it
};

const SupafaustRow kRows[] = {
    {"core_data", Container::Bare, "supafaust"},
    {"retroarch", Container::RetroArch, "retroarch+supafaust"},
};

Bytes wramOf(const Bytes& data)
{
    if (data.size() < kWramAt + kWramSize)
        return {};
    return {data.begin() + static_cast<std::ptrdiff_t>(kWramAt),
            data.begin() + static_cast<std::ptrdiff_t>(kWramAt + kWramSize)};
}

class Supafaust : public testing::TestWithParam<SupafaustRow> {
protected:
    void SetUp() override
    {
        if (const std::string why = missingSharedCore(m_core); !why.empty())
            GTEST_SKIP() << why;
        if (const std::string why = missingSharedCore(m_rom); !why.empty())
            GTEST_SKIP() << why;
    }

    ProcessResult frontEnd(const std::string& what, std::vector<std::string> options)
    {
        return runFrontEnd(m_core, m_rom, options, m_folder.file(what));
    }

    TempFolder m_folder;
    std::string m_core = sharedLibretroCore("mednafen_supafaust");
    std::string m_rom = sharedRom("rom_echo.sfc");
};

TEST_P(Supafaust, LoadsWhatQuelmarStateWrites)
{
    const SupafaustRow& row = GetParam();
    const EchoRoundTrip trip{[this](const std::string& what, std::vector<std::string> options) {
                                 return frontEnd(what, std::move(options));
                             },
                             wramOf, row.container == Container::RetroArch, row.format};
    expectCoreLoadsWhatQuelmarStateWrites(trip, m_folder);
}

INSTANTIATE_TEST_SUITE_P(Rows, Supafaust, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
