// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Key-down notifications in the form the editor's handlers test them: a
// numeric key code (9 for Tab, 65 for A) and a shift state of bit flags.
#pragma once

#include <Qt>

class QKeyEvent;

/// Bits of a key-down shift state.
enum ShiftStateBit : int {
    kShiftBit = 1,
    kCtrlBit = 2,
    kAltBit = 4,
};

inline constexpr int kTabKeyCode = 9;

/// The key code of a Qt key: letters and digits keep their character code,
/// Tab is 9 also when Qt reports Shift+Tab as Backtab; keys without a code
/// of their own give 0.
[[nodiscard]] int keyDownCode(int qtKey);

/// The shift state of a set of modifiers: Shift 1, Ctrl 2, Alt 4.
[[nodiscard]] int keyDownShiftState(Qt::KeyboardModifiers modifiers);
