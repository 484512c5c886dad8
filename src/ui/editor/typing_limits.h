// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How many characters a user can type into each kind of box: the layout's
// limits, in one table for the pages that set them and for the words
// (tooltips, screen readers, the help) that tell the user about them.
#pragma once

#include <string_view>

/// The typing limit of a field's box, by the control array's name
/// ("txtLevel", "txtGP"); 0 for a control without one (a spell slot).
constexpr int typingLimit(std::string_view control)
{
    struct Limit {
        std::string_view control;
        int characters;
    };
    constexpr Limit kLimits[] = {
        {"txtLevel", 2}, {"txtHPL", 4}, {"txtHPR", 4}, {"txtMPL", 4},   {"txtMPR", 4}, {"txtPow", 3},
        {"txtMag", 3},   {"txtSpe", 3}, {"txtGuard", 4}, {"txtHP", 4}, {"txtGP", 7},
    };
    for (const Limit& limit : kLimits) {
        if (limit.control == control)
            return limit.characters;
    }
    return 0;
}
