// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "message_box.h"

#include "state/state_values.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace Messages {

namespace {

void show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& informativeText)
{
    QMessageBox box(icon, QStringLiteral("Quelmar Save State Editor v1.0"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setInformativeText(informativeText);
    box.exec();
}

QString nativePath(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

} // namespace

void showFileError(QWidget* parent, const QString& action, const quelmar::FileError& error)
{
    const QString path = nativePath(error.path);
    const QString reason = QString::fromStdString(error.reason);
    // A path ending in a separator has no file name; the whole path then says what was meant.
    const QString fileName = QFileInfo(path).fileName();
    show(parent, QMessageBox::Warning,
         QObject::tr("Could not %1 %2.").arg(action, fileName.isEmpty() ? path : fileName),
         QStringLiteral("%1\n\n%2").arg(path, reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.')));
}

void showRefusedSave(QWidget* parent, const QString& path, const QStringList& refusals)
{
    show(parent, QMessageBox::Warning,
         QObject::tr("Nothing was saved to %1: some values cannot be stored.")
             .arg(QFileInfo(path).fileName()),
         QObject::tr("The file is unchanged. Correct these fields and save again:\n\n%1")
             .arg(refusals.join(QLatin1Char('\n'))));
}

void showNotice(QWidget* parent, const QString& text, const QString& informativeText)
{
    show(parent, QMessageBox::Information, text, informativeText);
}

} // namespace Messages
