// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Controls that repeat per character, enemy, page or spell slot share a name
// and are told apart by an index; the save code finds them by that pair.
#pragma once

#include <QString>

/// The object name of element `index` of the control array `arrayName`: "txtHPL_1".
inline QString arrayElementName(QStringView arrayName, int index)
{
    return arrayName.toString() + QLatin1Char('_') + QString::number(index);
}
