// Moves values between the editor window's controls and the save-state core.
//
// Controls are found by the object name the core gives each field
// ("txtHPL_0", "cboMagic2_15"), so the field table stays the one place that
// says which control shows which bytes.
#pragma once

#include "state/save_state.h"
#include "state/state_values.h"

#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;

namespace FieldControls {

/// The property of a spell slot that holds the code it was loaded with.
inline constexpr char kLoadedSpellCode[] = "loadedSpellCode";

/// The code a spell slot was loaded with; nothing before the first load.
[[nodiscard]] std::optional<std::uint8_t> loadedSpellCode(const QComboBox* box);

/// Puts loaded values into their controls, in load order. A spell slot whose
/// code has no list entry shows "Unknown" and remembers the code, so that a
/// save can write it back unchanged.
void showValues(QWidget* window, const quelmar::StateValues& values);

/// What a save should write: every field's text, the kept code of each
/// "Unknown" spell slot, the check boxes and the item-storage switch.
[[nodiscard]] quelmar::SaveRequest collectSaveRequest(const QWidget* window);

} // namespace FieldControls
