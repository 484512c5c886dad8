// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_placement.h"

#include <algorithm>

QPoint centredFramePosition(const QRect& ownerFrame, const QSize& frameSize, const QRect& available)
{
    // Integer halves, so that one pixel of odd difference is given to the
    // right and bottom side consistently, whatever the sizes.
    QPoint topLeft(ownerFrame.x() + (ownerFrame.width() - frameSize.width()) / 2,
                   ownerFrame.y() + (ownerFrame.height() - frameSize.height()) / 2);
    if (available.isEmpty())
        return topLeft;
    // Right and bottom first, then left and top: a window larger than the
    // screen keeps its top-left corner (and title bar) on the screen.
    topLeft.setX(std::min(topLeft.x(), available.right() + 1 - frameSize.width()));
    topLeft.setY(std::min(topLeft.y(), available.bottom() + 1 - frameSize.height()));
    topLeft.setX(std::max(topLeft.x(), available.left()));
    topLeft.setY(std::max(topLeft.y(), available.top()));
    return topLeft;
}
