// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application's style with a narrower drop-down button for the spell
// boxes: they are only 81 pixels wide, and the usual button takes almost a
// quarter of that and would leave the longer spell names, and a code the
// list has no entry for ("216-Unknown"), cut off.
#pragma once

#include <QProxyStyle>

class SpellBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    /// Pixels taken from the drop-down button and given to the text field.
    static constexpr int kNarrowing = 8;

    SpellBoxStyle() = default;

    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl subControl, const QWidget* widget = nullptr) const override;
};
