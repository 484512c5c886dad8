// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A horizontal scroll bar whose value at the right end may be below its value
// at the left end (0 on the left, -1500 on the right), with the two
// notifications the editor's scrolling code listens to, each carrying the
// bar's index in its control array.
//
// QScrollBar insists on minimum <= maximum, so Qt's own value runs from 0 at
// the left end to the length of the range at the right end, and this class
// turns it into the scroll value in either direction.
#pragma once

#include <QScrollBar>

class ReversibleScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ReversibleScrollBar(int index, QWidget* parent = nullptr);

    /// The bar's index in its control array.
    [[nodiscard]] int index() const { return m_index; }

    /// The scroll values with the thumb at the left end and at the right end.
    void setScrollRange(int leftEnd, int rightEnd);
    [[nodiscard]] int scrollMinimum() const { return m_leftEnd; }
    [[nodiscard]] int scrollMaximum() const { return m_rightEnd; }

    /// The scroll value, between the two ends.
    [[nodiscard]] int scrollValue() const;
    /// Moves the thumb to a scroll value; values beyond the ends are clamped.
    void setScrollValue(int value);

signals:
    /// The value has changed: an arrow or track click, the keyboard, code,
    /// or the thumb released after a drag.
    void changed(int index);
    /// The thumb is being dragged and the value has just moved.
    void scrolled(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int direction() const { return m_rightEnd < m_leftEnd ? -1 : 1; }

    int m_index = 0;
    int m_leftEnd = 0;
    int m_rightEnd = 0;
    int m_valueAtPress = 0;
};
