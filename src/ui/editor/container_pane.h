// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A plain container whose position is set in twips and read back in twips.
//
// Pages and spell panes are moved by their left edge only; keeping the twips
// value itself means a page put away at -20000 reads back -20000, not the
// nearest multiple of fifteen.
#pragma once

#include <QWidget>

class ContainerPane : public QWidget {
    Q_OBJECT
public:
    explicit ContainerPane(QWidget* parent = nullptr);

    /// Places and sizes the pane; all values in twips.
    void setTwipsGeometry(int left, int top, int width, int height);

    /// The left edge in twips, relative to the container that holds the pane.
    [[nodiscard]] int leftTwips() const { return m_leftTwips; }

    /// Moves the pane sideways; its top and size stay.
    void setLeftTwips(int left);

    /// Marks the pane as lying behind another page or put away. A covered
    /// pane is hidden, so that nothing of it shows through the page in front
    /// (a style sheet may leave the front page's background unpainted), and
    /// it is left out of what screen readers are told (see pane_accessibility.h).
    void setCovered(bool covered);
    [[nodiscard]] bool isCovered() const { return m_covered; }

    [[nodiscard]] int topTwips() const { return m_topTwips; }
    [[nodiscard]] int widthTwips() const { return m_widthTwips; }
    [[nodiscard]] int heightTwips() const { return m_heightTwips; }

private:
    int m_leftTwips = 0;
    int m_topTwips = 0;
    int m_widthTwips = 0;
    int m_heightTwips = 0;
    bool m_covered = false;
};
