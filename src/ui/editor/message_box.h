// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one way the editor tells the user that something failed: the text says
// what failed, the informative text says why.
#pragma once

#include <QString>
#include <QStringList>

class QDateTime;
class QWidget;

namespace quelmar {
struct FileError;
}

namespace Messages {

/// "Could not <action> <file name>." with the native path and the system's
/// reason below it, and what the user can do about it when there is advice.
void showFileError(QWidget* parent, const QString& action, const quelmar::FileError& error,
                   const QString& advice = {});

/// A save refused because of what the fields hold; lists every offending field.
void showRefusedSave(QWidget* parent, const QString& path, const QStringList& refusals);

/// A plain notice, e.g. that there is no file to save to yet.
void showNotice(QWidget* parent, const QString& text, const QString& informativeText);

enum class UnsavedChoice { Save, Discard, Cancel };

/// Save / Discard / Cancel for unsaved edits, before `whatNext` ("exiting").
[[nodiscard]] UnsavedChoice askToSaveChanges(QWidget* parent, const QString& path, const QString& whatNext);

enum class ChangedOnDiskChoice { WriteMine, Overwrite, Reload, Cancel };

/// The file changed on disk since it was loaded: write only the fields the
/// user changed onto it as it is now (the default), write every value over
/// the new ones, show them instead (the edits are lost), or do nothing.
/// `changes` name the fields, one a line.
[[nodiscard]] ChangedOnDiskChoice askAboutChangesOnDisk(QWidget* parent, const QString& path,
                                                        const QStringList& changes);

/// Some number boxes hold a text that is not a plain number in range, or a
/// number their length cut while it was typed: store what the save would
/// store ("Save Anyway"), or write nothing (Cancel, the default). `lines`
/// name the boxes, one a line.
[[nodiscard]] bool askToSaveUnclearNumbers(QWidget* parent, const QString& path, const QStringList& lines);

/// The copy a save keeps first could not be made: save anyway, or not.
[[nodiscard]] bool askToSaveWithoutBackup(QWidget* parent, const quelmar::FileError& error);

/// The file cannot be written: offers Save As, with `why` below.
[[nodiscard]] bool askToSaveAs(QWidget* parent, const QString& path, const QString& why);

enum class KeptEditsChoice { Restore, Discard, Later };

/// The editor was ended (a logout, a signal) while it held unsaved edits of
/// the file at `path`, which were kept at `when`: put them back, forget
/// them, or ask again the next time the file opens.
[[nodiscard]] KeptEditsChoice askToRestoreKeptEdits(QWidget* parent, const QString& path, const QDateTime& when);

} // namespace Messages
