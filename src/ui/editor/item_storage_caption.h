// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The item-storage switch keeps its state in its caption: "Max out Item
// Storage", then spaces that push the state word to the button's right-hand
// end, then "OFF" or "ON"; both captions are 59 characters long.
#pragma once

#include <QString>

/// The caption of the switch when it is off (36 spaces before "OFF").
inline QString itemStorageOffCaption()
{
    return QStringLiteral("Max out Item Storage") + QString(36, QLatin1Char(' ')) + QStringLiteral("OFF");
}

/// The caption of the switch when it is on (37 spaces before "ON").
inline QString itemStorageOnCaption()
{
    return QStringLiteral("Max out Item Storage") + QString(37, QLatin1Char(' ')) + QStringLiteral("ON");
}

/// Only the exact on caption means on; any other text is off.
inline bool isItemStorageOn(const QString& caption)
{
    return caption == itemStorageOnCaption();
}
