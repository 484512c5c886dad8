// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which emulator wrote a save state, as the editor and quelmar-state name it,
// and the file names each emulator gives its states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

/// How the whole file is compressed.
enum class Compression : std::uint8_t {
    None, ///< the game memory lies in the file as it is, at a fixed place
    Gzip, ///< one gzip member (standalone Snes9x, mednafen)
    Rzip, ///< RetroArch's chunked zlib wrapper ("#RZIPv")
    /// Mesen 2's body: one zlib stream behind its header, screen preview
    /// and ROM name. Every Mesen 2 state has it, so the name says no more.
    Mesen2,
    Bsz,  ///< standalone bsnes's ZIP archive of run-length coded states, one of which is edited
};

/// What kind of save state a file is.
struct StateFormat {
    /// The emulator, and the core or module that wrote the data inside:
    /// "zsnes", "snes9x", "retroarch+snes9x", "retroarch+bsnes-mercury-balanced",
    /// "retroarch+bsnes", "mednafen+snes_faust", "mednafen+snes", "ares", "mesen2".
    std::string name;
    Compression compression = Compression::None;

    /// The name with its compression, as `show` prints it and a window title
    /// may say it: "retroarch+bsnes-mercury-balanced (rzip)", "snes9x (gzip)", "zsnes".
    [[nodiscard]] std::string displayName() const;
    /// Whether a save rewrites the whole file (compressed formats: a new file
    /// renamed over the old one) rather than the changed bytes in place.
    [[nodiscard]] bool savedWhole() const { return compression != Compression::None; }

    friend bool operator==(const StateFormat&, const StateFormat&) = default;
};

/// The file names one emulator gives its save states, for an open dialog's
/// filters. A file is recognised by its content, never by its name: these
/// only help a person find it.
struct StateFileFilter {
    std::string_view emulator;              ///< "ZSNES", "Snes9x", "RetroArch", "mednafen", "ares", "Mesen 2", "bsnes"
    std::vector<std::string_view> patterns; ///< shell patterns: "*.zst", "*.zs[1-9]"
};

/// One filter per emulator, in the order an open dialog lists them.
[[nodiscard]] const std::vector<StateFileFilter>& stateFileFilters();

/// Whether a file name matches any emulator's patterns.
[[nodiscard]] bool looksLikeStateFileName(std::string_view fileName);

} // namespace quelmar
