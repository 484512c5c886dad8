// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A control's place in the window's focus order. Pages report theirs and the
// window chains all of them in ascending order.
#pragma once

class QWidget;

struct TabStop {
    int order = 0;
    QWidget* widget = nullptr;
};
