// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_format.h"

#include <fnmatch.h>

namespace quelmar {

std::string StateFormat::displayName() const
{
    switch (compression) {
    case Compression::Gzip:
        return name + " (gzip)";
    case Compression::Rzip:
        return name + " (rzip)";
    case Compression::Bsz:
        return name + " (bsz)";
    case Compression::Mesen2:
    case Compression::None:
        break;
    }
    return name;
}

const std::vector<StateFileFilter>& stateFileFilters()
{
    // ZSNES numbers its slots .zst, .zs1 to .zs9, then .z10 to .z99; Snes9x
    // .000 to .999, besides its quick-save and undo files; RetroArch .state,
    // .state1 on and the automatic .state.auto; mednafen .mc0 to .mc9 and the
    // automatic .mca; ares .bs1 to .bs9, beside the ROM; Mesen 2 .mss (its
    // slots are the ROM's name, "_" and the slot's number); standalone bsnes
    // one .bsz archive of every state of a game, beside the ROM unless its
    // settings name a states folder.
    static const std::vector<StateFileFilter> filters = {
        {"ZSNES", {"*.zst", "*.zs[1-9]", "*.z[1-9][0-9]", "*.zss"}},
        {"Snes9x", {"*.[0-9][0-9][0-9]", "*.frz", "*.oops", "*.undo"}},
        {"RetroArch", {"*.state", "*.state[1-9]", "*.state[1-9][0-9]", "*.state[1-9][0-9][0-9]", "*.state.auto"}},
        {"mednafen", {"*.mc[0-9]", "*.mca"}},
        {"ares", {"*.bs[1-9]"}},
        {"Mesen 2", {"*.mss"}},
        {"bsnes", {"*.bsz"}},
    };
    return filters;
}

bool looksLikeStateFileName(std::string_view fileName)
{
    const std::string name(fileName);
    for (const StateFileFilter& filter : stateFileFilters()) {
        for (const std::string_view pattern : filter.patterns) {
            if (::fnmatch(std::string(pattern).c_str(), name.c_str(), FNM_PERIOD) == 0)
                return true;
        }
    }
    return false;
}

} // namespace quelmar
