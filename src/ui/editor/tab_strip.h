// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A row of tabs over a framed area, numbered from 1, telling its owner when a
// tab has been chosen and which keys went down while it had the focus.
//
// Unlike QTabBar::currentChanged, clicked() also fires when the tab already
// selected is clicked again and when the selection is set in code, so the
// owner's page switching runs for every way a tab can be chosen. The pages
// themselves are siblings lying in front of the strip, not children of it.
#pragma once

#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    /// The number of tabs.
    [[nodiscard]] int tabCount() const { return count(); }

    /// The selected tab's number, 1 for the first tab; 0 when there is none.
    [[nodiscard]] int selectedTab() const { return currentIndex() + 1; }

    /// Selects tab `number` (1-based) and raises clicked(), also when it is
    /// already selected. Numbers out of range are ignored.
    void setSelectedTab(int number);

    /// Selects the next tab, the first one after the last, and raises clicked().
    void selectNextTab();
    /// Selects the previous tab, the last one before the first, and raises clicked().
    void selectPreviousTab();

    /// The height in pixels of the row of tabs; the frame starts below it.
    void setTabRowHeight(int pixels);

    /// The colour the style fills the framed area with, so that pages lying
    /// on it can blend in.
    [[nodiscard]] QColor paneColor() const;

signals:
    /// A tab has been chosen, by the mouse, the keyboard or setSelectedTab().
    void clicked();

    /// A key went down while the strip had the focus: its key code (9 for
    /// Tab) and shift state (1 Shift, 2 Ctrl, 4 Alt). The key is still
    /// handled as usual afterwards. Keys the window takes as shortcuts
    /// (Ctrl+Tab, Ctrl+O and the like) never reach the strip.
    void keyDown(int keyCode, int shiftState);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] QSize tabSizeHint(int index) const override;

private:
    [[nodiscard]] QStyleOptionTabWidgetFrame frameOption(const QRect& rect) const;

    int m_tabRowHeight = 0;
    bool m_settingInCode = false;
};
