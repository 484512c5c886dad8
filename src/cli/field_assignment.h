// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Turning NAME=VALUE arguments into the edits a save takes.
//
// The editor forgives what people type into a text box ("12abc" is 12); a
// script should not be forgiven a typo, so here a value must be a whole
// decimal number within the field's range. A spell slot takes exactly what
// the editor's slot takes (the core's spellCodeForText). A value that passes
// is handed to the core as text, so the core's own conversion decides the bytes.
#pragma once

#include "command_line.h"
#include "state/game/field_map.h"
#include "state/transaction/save_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::cli {

/// The edits for a list of assignments, or every reason to refuse them.
struct ReadAssignments {
    std::vector<FieldEdit> edits;    ///< complete only when errors is empty
    std::vector<std::string> errors; ///< each names the field, e.g. "char1.level: ..."
};

/// Checks names (known, settable, not named twice) and values.
[[nodiscard]] ReadAssignments readAssignments(std::span<const Assignment> assignments);

} // namespace quelmar::cli
