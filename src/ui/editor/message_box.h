// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one way the editor tells the user that something failed: the text says
// what failed, the informative text says why.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quelmar {
struct FileError;
}

namespace Messages {

/// "Could not <action> <file name>." with the native path and the system's reason below it.
void showFileError(QWidget* parent, const QString& action, const quelmar::FileError& error);

/// A save refused because of what the fields hold; lists every offending field.
void showRefusedSave(QWidget* parent, const QString& path, const QStringList& refusals);

/// A plain notice, e.g. that there is no file to save to yet.
void showNotice(QWidget* parent, const QString& text, const QString& informativeText);

} // namespace Messages
