// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text of Help > Help: what each box holds and takes, the keys, and what
// Save does to the file. The values each box takes come from the core's field
// table, the same words its tooltip and screen-reader description use.
#pragma once

#include <QString>

/// The whole help as HTML, for a text browser.
[[nodiscard]] QString helpHtml();
