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
//
// A refused key must not pass unseen: "150" typed into a two-character box
// shows "15", a different number. The box beeps and shows its tooltip (which
// says what it takes) at once, and stays marked and remembers what was typed
// until its text changes, so that a save can ask before storing the number
// that was left.
#pragma once

#include <QLineEdit>
#include <QList>

class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    /// The most characters the user can bring the text to; 0 means no limit.
    void setTypingLimit(int limit) { m_typingLimit = limit; }
    [[nodiscard]] int typingLimit() const { return m_typingLimit; }

    /// Pastes the clipboard only if the whole of it fits within the limit.
    void pasteWithinLimit();

    /// Whether the text is what the limit left of something longer that was
    /// typed: true from a refused key until the text next changes.
    [[nodiscard]] bool wasCut() const { return !m_refusedKeys.isEmpty(); }
    /// What was typed, the refused keys in the places they were typed at;
    /// the text itself when nothing was cut.
    [[nodiscard]] QString typedText() const;
    /// Forgets refused keys, for a text that the program put in: setText()
    /// with the text the box holds already changes nothing, not even this.
    void forgetRefusedKeys();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Text that was typed and refused, and where in the text it would have gone.
    struct RefusedKey {
        qsizetype position;
        QString text;
    };

    /// Tells the user at once that input was refused: the platform's beep,
    /// and the tooltip, which says what the box takes.
    void signalRefusal();
    /// Shows the tooltip under the box.
    void showToolTip();
    /// Marks the box as holding a cut number, or no longer.
    void showCut(bool cut);
    /// Remembers typed text that the limit refused.
    void noteRefusedKey(const QString& text);
    /// Whether inserting `count` characters in place of the selection keeps
    /// the text within the limit.
    [[nodiscard]] bool fits(qsizetype count) const;
    /// Whether inserting `count` characters at the cursor, after dropping
    /// the selection, keeps the text within the limit.
    [[nodiscard]] bool fitsAfterDeselect(qsizetype count) const;

    int m_typingLimit = 0;
    QList<RefusedKey> m_refusedKeys;
    // A tooltip hides at the next key event, the release of the very key
    // that was refused among them; it is shown again then.
    bool m_refusedKeyDown = false;
    bool m_shownCut = false;
};
