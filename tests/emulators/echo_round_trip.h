// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The round trip that proves a core loaded what quelmar-state wrote when the
// core shows a front end no memory: edit its data (bare or in RetroArch's
// container) with quelmar-state, load the edited data in the core, run some
// frames and save again. The echo ROM keeps copying WRAM $1DC3 to $0200 and
// $4C01 to $0201, so the new data holds the edited $4C01 at $0201 too, which
// only a core that ran on the edited memory can write.
#pragma once

#include "child_process.h"
#include "test_files.h"

#include <functional>
#include <string>
#include <vector>

namespace quelmar::emu {

struct EchoRoundTrip {
    /// Runs our libretro front end on the test's core and ROM with these
    /// options; `what` names its log.
    std::function<ProcessResult(const std::string& what, std::vector<std::string> options)> frontEnd;
    /// The game memory inside the core's data, empty when it is too short.
    std::function<Bytes(const Bytes& coreData)> wramOf;
    /// Whether quelmar-state edits the data inside RetroArch's container.
    bool inRetroArch = false;
    /// The format name `show` must print.
    std::string format;
    /// Whether the ROM is the echo ROM (the others run the plain pattern).
    bool echo = true;
};

/// Makes the core's data after 30 frames, edits it with quelmar-state (the
/// cross-test fields and --fill-items), loads it in the core, runs 10 frames
/// and checks that the core's next data holds the edited memory and nothing
/// else changed. `made` is checked by `checkMade` first (empty: fine).
void expectCoreLoadsWhatQuelmarStateWrites(const EchoRoundTrip& trip, TempFolder& folder,
                                           const std::function<std::string(const Bytes& made)>& checkMade = {});

} // namespace quelmar::emu
