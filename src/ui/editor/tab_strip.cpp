// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tab_strip.h"

#include "key_down.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStylePainter>

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    // A click on a tab takes the focus, so Ctrl+Tab works right after it.
    setFocusPolicy(Qt::StrongFocus);
    // The frame drawn below the tabs already has the line a base would draw.
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);

    connect(this, &QTabBar::currentChanged, this, [this] {
        if (!m_settingInCode)
            emit clicked();
    });
    // currentChanged stays silent for a click on the tab already selected.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == currentIndex())
            emit clicked();
    });
}

void TabStrip::setSelectedTab(int number)
{
    if (number < 1 || number > count())
        return;
    m_settingInCode = true;
    setCurrentIndex(number - 1);
    m_settingInCode = false;
    emit clicked();
}

void TabStrip::selectNextTab()
{
    if (count() > 0)
        setSelectedTab(selectedTab() % count() + 1);
}

void TabStrip::selectPreviousTab()
{
    if (count() > 0)
        setSelectedTab(selectedTab() > 1 ? selectedTab() - 1 : count());
}

void TabStrip::setTabRowHeight(int pixels)
{
    m_tabRowHeight = pixels;
    updateGeometry();
    update();
}

bool TabStrip::event(QEvent* event)
{
    // Tab and Shift+Tab never reach keyPressEvent: QWidget::event spends them
    // on moving the focus. The notification must see them first.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int shiftState = keyDownShiftState(key->modifiers());
        if (key->key() == Qt::Key_Backtab)
            shiftState |= kShiftBit;
        emit keyDown(keyDownCode(key->key()), shiftState);
    }
    return QTabBar::event(event);
}

QSize TabStrip::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    if (m_tabRowHeight > 0)
        size.setHeight(m_tabRowHeight);
    return size;
}

QStyleOptionTabWidgetFrame TabStrip::frameOption(const QRect& rect) const
{
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = rect;
    frame.shape = shape();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return frame;
}

QColor TabStrip::paneColor() const
{
    // Styles differ in how they fill the frame, so ask the style itself by
    // drawing a small frame and reading the middle of it.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    const QStyleOptionTabWidgetFrame frame = frameOption(image.rect());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void TabStrip::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int rowHeight = count() > 0 ? tabRect(0).height() : 0;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget,
                          frameOption(rect().adjusted(0, qMax(0, rowHeight - overlap), 0, 0)));

    // QTabBar::paintEvent would draw the tabs unclipped, and some styles fill
    // well below the selected tab, counting on the bar being only as tall as
    // its tabs. This strip is taller, so the tabs are drawn within their row,
    // the selected one last so that it lies on top.
    painter.setClipRect(QRect(0, 0, width(), rowHeight));
    const auto drawTab = [this, &painter](int index) {
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        // Tell the style the tabs sit on a frame, as in a QTabWidget, so the
        // selected tab takes the frame's colour.
        tab.features |= QStyleOptionTab::HasFrame;
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    };
    for (int index = 0; index < count(); ++index) {
        if (index != currentIndex())
            drawTab(index);
    }
    if (currentIndex() >= 0)
        drawTab(currentIndex());
}
