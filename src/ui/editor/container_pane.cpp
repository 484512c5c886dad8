// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "container_pane.h"

#include "twips.h"

#include <QAccessible>

ContainerPane::ContainerPane(QWidget* parent) : QWidget(parent)
{
    // Panes are stacked on one another; the one in front must hide the others.
    setAutoFillBackground(true);
}

void ContainerPane::setTwipsGeometry(int left, int top, int width, int height)
{
    m_leftTwips = left;
    m_topTwips = top;
    m_widthTwips = width;
    m_heightTwips = height;
    setGeometry(twipsRect(left, top, width, height));
}

void ContainerPane::setLeftTwips(int left)
{
    m_leftTwips = left;
    move(twipsToPixels(left), twipsToPixels(m_topTwips));
}

void ContainerPane::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    // The pane reports itself as shown or hidden, as a widget that was shown
    // or hidden would, so that a screen reader forgets or finds its controls.
    QAccessibleEvent event(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
