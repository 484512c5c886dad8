// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "container_pane.h"

#include "twips.h"


ContainerPane::ContainerPane(QWidget* parent) : QWidget(parent)
{
    // Panes are stacked on one another; the one in front must hide the others
    // wherever they still show (a spell pane over its page).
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
    // Showing and hiding also tell a screen reader to forget or find the
    // pane's controls.
    setVisible(!covered);
}
