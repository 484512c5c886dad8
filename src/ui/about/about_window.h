// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About window: the program's name, the maker's logo and the maker's note,
// white on black, in a small fixed-size modal window.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    /// Builds the window.  `owner` is the window it is centred on and blocks
    /// while it is open; the window can be shown, closed and shown again.
    explicit AboutWindow(QWidget* owner = nullptr);

    /// Centres the window on its owner and, when it opens, returns the note to
    /// its first line, so every opening looks the same.
    void setVisible(bool visible) override;

private:
    void buildTitle();
    void buildNote();
    void buildPicture();
    void resetNote();
    void centreOnOwner();

    QLabel* m_title = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_picture = nullptr;
};
