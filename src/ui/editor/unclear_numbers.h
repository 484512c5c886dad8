// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The number boxes whose text does not say plainly what a save would store.
//
// A box's text is stored as the number it begins with ("abc" is 0, "12abc" is
// 12, "2.5" is 2), which a slip of the finger turns into a wrong value
// without a word; a box whose length limit refused part of a typed number
// shows another number than the one typed ("150" left as "15"). A save lists
// these boxes and asks first.
#pragma once

#include "state/game/field_map.h"
#include "state/transaction/save_state.h"

#include <QList>
#include <QString>

#include <cstdint>

class QWidget;

struct UnclearNumber {
    const quelmar::Field* field = nullptr;
    QString shown;        ///< what the box holds
    QString typed;        ///< what was typed, when the box's length cut it; else empty
    std::int64_t stored = 0; ///< what the file gets
    int typingLimit = 0;     ///< the box's length, when it cut what was typed
};

/// The number boxes of `window` whose texts in `request` a save would store
/// although they are no plain whole number in the field's range, or were cut
/// by the box's length; in the order of the request (Character 1, Character
/// 2, the enemies, the gold). A text the save refuses is not listed: the
/// refusal says what is wrong with it.
[[nodiscard]] QList<UnclearNumber> unclearNumbers(const QWidget* window, const quelmar::SaveRequest& request);

/// One line of the question: `Character 1 - HP (left): "abc" will be stored as 0`.
[[nodiscard]] QString unclearNumberLine(const UnclearNumber& number);
