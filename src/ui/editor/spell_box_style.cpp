// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_box_style.h"

#include <QStyleOptionComplex>

QRect SpellBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl subControl, const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_ComboBox || rect.isEmpty())
        return rect;
    const bool leftToRight = option->direction != Qt::RightToLeft;
    if (subControl == SC_ComboBoxArrow) {
        if (leftToRight)
            rect.setLeft(rect.left() + kNarrowing);
        else
            rect.setRight(rect.right() - kNarrowing);
    } else if (subControl == SC_ComboBoxEditField) {
        if (leftToRight)
            rect.setRight(rect.right() + kNarrowing);
        else
            rect.setLeft(rect.left() - kNarrowing);
    }
    return rect;
}
