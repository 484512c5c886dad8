// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A line edit whose length limit stops the user, never the program.
//
// QLineEdit::setMaxLength also cuts text set with setText(): a loaded value
// of 65535 in a four-character box would show, and be saved back, as 6553.
// A validator can't stand in for it either: once the program has set a text
// longer than the limit, QLineEdit treats the text as already invalid and
// stops undoing the edits that keep it invalid, so typing would go on.
// This box therefore checks each way the user inserts text (typing, pasting
// by key, menu or middle click, dropping, input methods) before it happens.
#pragma once

#include <QLineEdit>

class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    /// The most characters the user can bring the text to; 0 means no limit.
    void setTypingLimit(int limit) { m_typingLimit = limit; }
    [[nodiscard]] int typingLimit() const { return m_typingLimit; }

    /// Pastes the clipboard only if the whole of it fits within the limit.
    void pasteWithinLimit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Whether inserting `count` characters in place of the selection keeps
    /// the text within the limit.
    [[nodiscard]] bool fits(qsizetype count) const;
    /// Whether inserting `count` characters at the cursor, after dropping
    /// the selection, keeps the text within the limit.
    [[nodiscard]] bool fitsAfterDeselect(qsizetype count) const;

    int m_typingLimit = 0;
};
