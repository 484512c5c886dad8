// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File > Open Recent: the last save states opened, newest first, each with
// the kind of state it was and its folder, so that two slots of the same
// name from two emulators are told apart. Kept in the editor's settings.
#pragma once

#include <QObject>
#include <QString>

class QMenu;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 10;

    /// Fills `menu` (which owns this object) with the files and Clear, and
    /// keeps it up to date.
    explicit RecentFiles(QMenu* menu);

    /// Puts `path` first, with `format` ("zsnes", "snes9x (gzip)"); a file
    /// already listed moves up, the oldest beyond kMaxFiles goes.
    void add(const QString& path, const QString& format);
    /// Takes `path` off the list, e.g. when it is gone.
    void remove(const QString& path);
    /// Empties the list.
    void clear();
    /// The files, newest first.
    [[nodiscard]] QStringList paths() const;

signals:
    /// The user chose `path` in the menu.
    void chosen(const QString& path);

private:
    void rebuild();

    QMenu* m_menu = nullptr;
};
