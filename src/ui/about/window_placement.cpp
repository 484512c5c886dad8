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

QPoint besideFramePosition(const QRect& ownerFrame, const QSize& frameSize, const QRect& available, int gap)
{
    const QPoint right(ownerFrame.right() + 1 + gap, ownerFrame.top());
    const QPoint left(ownerFrame.left() - gap - frameSize.width(), ownerFrame.top());
    if (available.isEmpty())
        return right;
    for (const QPoint& topLeft : {right, left}) {
        QRect frame(topLeft, frameSize);
        // Level with the owner where the screen allows; moved up or down as
        // little as needed otherwise, top edge first.
        frame.moveBottom(std::min(frame.bottom(), available.bottom()));
        frame.moveTop(std::max(frame.top(), available.top()));
        if (available.contains(frame))
            return frame.topLeft();
    }
    return centredFramePosition(ownerFrame, frameSize, available);
}
