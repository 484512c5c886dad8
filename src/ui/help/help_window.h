// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Help > Help: a small window with the help text, beside the editor and not
// blocking it, so the user can read while editing. One window, made once and
// shown again.
#pragma once

#include <QDialog>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    /// Builds the window; `owner` is the window it opens beside.
    explicit HelpWindow(QWidget* owner = nullptr);

    /// Shows the window and brings it to the front. The first time it opens
    /// beside its owner; after that it stays where the user put it.
    void showBeside();

    [[nodiscard]] QTextBrowser* textBrowser() const { return m_text; }

private:
    void placeBesideOwner();

    QTextBrowser* m_text = nullptr;
    bool m_placed = false;
};
