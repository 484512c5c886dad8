// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The maker's note shown in the About window.
#pragma once

#include <QString>
#include <QStringList>

/// The note exactly as stored, CR LF line ends included.
QString aboutText();

/// The note split at its own line ends.  The CR LF that ends the last line
/// closes it rather than starting another, so no empty line follows it.
QStringList aboutTextLines();
