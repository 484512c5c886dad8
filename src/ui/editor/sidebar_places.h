// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The emulators' state folders in a file dialog's sidebar, each named by
// its emulator ("Snes9x", "RetroArch (retroarch/states)") rather than by
// the last part of its path, which is "states" for several and cut short
// for others. Qt remembers the sidebar for every program's dialog; the
// folders added here are taken out of it again when the dialog goes, since
// they are worked out afresh each time and a folder may be gone by the next.
#pragma once

#include "state_file_places.h"

#include <QList>
#include <QUrl>

class QFileDialog;

class SidebarPlaces {
public:
    /// Adds `places` to the sidebar of `dialog` (a Qt, not a native, one)
    /// below the user's own, names them, and widens the sidebar to show
    /// the names whole. A folder the user keeps there stays theirs, named.
    SidebarPlaces(QFileDialog* dialog, const QList<StatePlace>& places);
    /// Takes the added folders out again; to run before the dialog goes,
    /// which is when it writes the sidebar into Qt's settings.
    ~SidebarPlaces();

    SidebarPlaces(const SidebarPlaces&) = delete;
    SidebarPlaces& operator=(const SidebarPlaces&) = delete;

private:
    QFileDialog* m_dialog = nullptr;
    QList<QUrl> m_added;
};
