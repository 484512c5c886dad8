// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The keys that turn the pages of the editor from whichever control has the
// focus, as in any tabbed dialog: Ctrl+Tab and Ctrl+Page Down to the next
// page, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one, both wrapping
// round. They are shortcuts of the whole window, so they reach it before the
// focused control could take the key for itself (a spell box would otherwise
// change its spell on Ctrl+Page Up, the scroll bar would scroll).
#pragma once

class QWidget;
class TabStrip;

/// Adds the page-turning shortcuts to `window`, which owns them; they
/// choose tabs of `strip`.
void addPageShortcuts(QWidget* window, TabStrip* strip);
