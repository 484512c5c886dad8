// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reversible_scroll_bar.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <cstdlib>

ReversibleScrollBar::ReversibleScrollBar(int index, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), m_index(index)
{
    setFocusPolicy(Qt::TabFocus);
    setRange(0, 0);

    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isSliderDown())
            emit scrolled(m_index);
        else
            emit changed(m_index);
    });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { m_valueAtPress = value(); });
    // While the thumb was held, each move was a scroll; letting go settles it.
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (value() != m_valueAtPress)
            emit changed(m_index);
    });
}

void ReversibleScrollBar::setScrollRange(int leftEnd, int rightEnd)
{
    const int kept = scrollValue();
    m_leftEnd = leftEnd;
    m_rightEnd = rightEnd;
    setRange(0, std::abs(rightEnd - leftEnd));
    setScrollValue(kept);
}

int ReversibleScrollBar::scrollValue() const
{
    return m_leftEnd + direction() * value();
}

void ReversibleScrollBar::setScrollValue(int value)
{
    // Qt clamps its own value to 0..length, which is the clamp between the ends.
    setValue((value - m_leftEnd) * direction());
}

void ReversibleScrollBar::keyPressEvent(QKeyEvent* event)
{
    // The bar is a stop in the focus order, so it answers the keys a focused
    // slider would: the arrows step, Page Up and Page Down jump, Home and
    // End go to the ends.
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left: action = isRightToLeft() ? SliderSingleStepAdd : SliderSingleStepSub; break;
    case Qt::Key_Right: action = isRightToLeft() ? SliderSingleStepSub : SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: break;
    }
    if (action == SliderNoAction) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}

void ReversibleScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // Styles draw no focus on a scroll bar, yet this one is a stop in the
    // focus order: without a mark the keyboard focus would seem lost. The
    // mark goes round the thumb, the part the arrow keys move.
    if (!hasFocus())
        return;
    QStyleOptionSlider slider;
    initStyleOption(&slider);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSlider, this);
    focus.backgroundColor = palette().color(QPalette::Button);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
