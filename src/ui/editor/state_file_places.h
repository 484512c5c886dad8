// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the file dialogs offer to help a player find a save state: the file
// names each emulator gives its states, and the emulators' state folders on
// this machine. Both come from the core, which knows the emulators; a file
// is still recognised by its content, whatever its name or folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

/// Qt name filters for the emulators' save states: "All supported save
/// states" with every emulator's patterns, then one entry per emulator, in
/// the core's order ("RetroArch save states (*.state *.state[1-9] …)").
[[nodiscard]] QStringList stateFileNameFilters();

/// The one entry of stateFileNameFilters() whose emulator names its states
/// like `fileName` ("RetroArch save states (…)" for "game.state2"), or an
/// empty string when none does.
[[nodiscard]] QString stateFileNameFilterFor(const QString& fileName);

/// A folder for a file dialog's sidebar and the name to show for it.
struct StatePlace {
    QUrl url;
    QString name;
};

/// The emulators' state folders that exist now, worked out from the
/// environment as it is now, each named by its emulator; an emulator with
/// several folders adds as much of each folder's path as tells them apart
/// ("RetroArch (retroarch/states)", "RetroArch (flatpak/states)").
[[nodiscard]] QList<StatePlace> emulatorStatePlaces();
