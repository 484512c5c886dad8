// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Moves values between the editor window's controls and the save-state core.
//
// Controls are found by the object name the core gives each field
// ("txtHPL_0", "cboMagic2_15"), so the field table stays the one place that
// says which control shows which bytes.
#pragma once

#include "state/transaction/save_state.h"
#include "state/game/state_values.h"

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QObject;
class QWidget;

namespace FieldControls {

/// The property of a spell slot that holds the code it was loaded with.
inline constexpr char kLoadedSpellCode[] = "loadedSpellCode";

/// The code a spell slot was loaded with; nothing before the first load.
[[nodiscard]] std::optional<std::uint8_t> loadedSpellCode(const QComboBox* box);

/// Puts loaded values into their controls, in load order. A spell slot whose
/// code has no list entry shows the code and "Unknown" ("199-Unknown"), and
/// remembers the code, which a slot showing just "Unknown" writes back.
void showValues(QWidget* window, const quelmar::StateValues& values);

/// Puts texts and requests back into the controls, as the user had them:
/// each edit's text, the ticked boxes and the item-storage switch. Spell
/// slots keep the code they were loaded with.
void showRequest(QWidget* window, const quelmar::SaveRequest& request);

/// What a save should write: every field's text, the kept code of each
/// "Unknown" spell slot, the check boxes and the item-storage switch.
[[nodiscard]] quelmar::SaveRequest collectSaveRequest(const QWidget* window);

/// Calls `onEdit` whenever a field's text or a check box changes. (The item
/// storage switch is a button whose caption is its state; the window calls
/// `onEdit` itself when it flips it.)
void watchEdits(QWidget* window, QObject* context, const std::function<void()>& onEdit);

/// Unticks the check boxes and switches the item storage OFF: the requests
/// made for one file do not carry over to the next.
void resetRequests(QWidget* window);

} // namespace FieldControls
