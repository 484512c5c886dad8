// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "message_box.h"

#include "state/game/state_values.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace Messages {

namespace {

const QString kBoxTitle = QStringLiteral("Quelmar Save State Editor v1.0");

void show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& informativeText)
{
    QMessageBox box(icon, kBoxTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setInformativeText(informativeText);
    box.exec();
}

// A question with buttons of the box's own making; tests find them by name.
QMessageBox* question(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& informativeText)
{
    auto* box = new QMessageBox(icon, kBoxTitle, text, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setInformativeText(informativeText);
    return box;
}

QAbstractButton* namedButton(QMessageBox* box, const QString& caption, QMessageBox::ButtonRole role, const char* name)
{
    QPushButton* button = box->addButton(caption, role);
    button->setObjectName(QLatin1String(name));
    return button;
}

QString fileNameOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString nativePath(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path));
}

} // namespace

void showFileError(QWidget* parent, const QString& action, const quelmar::FileError& error, const QString& advice)
{
    const QString path = nativePath(error.path);
    const QString reason = QString::fromStdString(error.reason);
    // A path ending in a separator has no file name; the whole path then says what was meant.
    const QString fileName = QFileInfo(path).fileName();
    QString why = reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
    if (!advice.isEmpty())
        why += QLatin1Char(' ') + advice;
    show(parent, QMessageBox::Warning, QObject::tr("Could not %1 %2.").arg(action, fileName.isEmpty() ? path : fileName),
         QStringLiteral("%1\n\n%2").arg(path, why));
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

UnsavedChoice askToSaveChanges(QWidget* parent, const QString& path, const QString& whatNext)
{
    const std::unique_ptr<QMessageBox> box(
        question(parent, QMessageBox::Warning,
                 QObject::tr("Save the changes to %1 before %2?").arg(fileNameOf(path), whatNext),
                 QObject::tr("If you don't save them, your changes are lost.")));
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Save);
    // Access keys, so that the keyboard answers as fast as the mouse.
    box->button(QMessageBox::Save)->setText(QObject::tr("&Save"));
    box->button(QMessageBox::Discard)->setText(QObject::tr("&Discard"));
    switch (box->exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Cancel;
    }
}

ChangedOnDiskChoice askAboutChangesOnDisk(QWidget* parent, const QString& path, const QStringList& changes)
{
    const std::unique_ptr<QMessageBox> box(question(
        parent, QMessageBox::Warning,
        QObject::tr("%1 was changed by another program since you opened it.").arg(fileNameOf(path)),
        QObject::tr("%1\n\nIt now holds (as loaded → now):\n%2\n\nWrite Only My Changes writes the values you "
                    "changed onto the file as it is now and keeps these newer ones. Overwrite writes all your "
                    "values, replacing these newer ones. Reload shows them instead and discards your changes. "
                    "Either save keeps a backup of the file first.")
            .arg(QDir::toNativeSeparators(path), changes.join(QLatin1Char('\n')))));
    QAbstractButton* writeMine = namedButton(box.get(), QObject::tr("Write Only &My Changes"),
                                             QMessageBox::AcceptRole, "writeMineButton");
    QAbstractButton* overwrite =
        namedButton(box.get(), QObject::tr("&Overwrite"), QMessageBox::DestructiveRole, "overwriteButton");
    QAbstractButton* reload = namedButton(box.get(), QObject::tr("&Reload"), QMessageBox::ResetRole, "reloadButton");
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(static_cast<QPushButton*>(writeMine));
    box->exec();
    if (box->clickedButton() == writeMine)
        return ChangedOnDiskChoice::WriteMine;
    if (box->clickedButton() == overwrite)
        return ChangedOnDiskChoice::Overwrite;
    if (box->clickedButton() == reload)
        return ChangedOnDiskChoice::Reload;
    return ChangedOnDiskChoice::Cancel;
}

bool askToSaveUnclearNumbers(QWidget* parent, const QString& path, const QStringList& lines)
{
    const std::unique_ptr<QMessageBox> box(question(
        parent, QMessageBox::Warning,
        QObject::tr("Save %1 with values that are not what the boxes show?").arg(fileNameOf(path)),
        (lines.size() == 1
             ? QObject::tr("One box holds no plain whole number, or a number cut short as it was typed:")
             : QObject::tr("%1 boxes hold no plain whole number, or a number cut short as it was typed:")
                   .arg(lines.size()))
            + QStringLiteral("\n\n%1\n\n").arg(lines.join(QLatin1Char('\n')))
            + QObject::tr("Save Anyway stores these values. Cancel writes nothing and takes you to the first box.")));
    QAbstractButton* save =
        namedButton(box.get(), QObject::tr("&Save Anyway"), QMessageBox::AcceptRole, "saveAnywayButton");
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    return box->clickedButton() == save;
}

bool askToSaveWithoutBackup(QWidget* parent, const quelmar::FileError& error)
{
    const QString reason = QString::fromStdString(error.reason);
    const std::unique_ptr<QMessageBox> box(question(
        parent, QMessageBox::Warning,
        QObject::tr("No backup of %1 could be kept. Save without a backup?").arg(fileNameOf(nativePath(error.path))),
        QObject::tr("%1\n\n%2.\n\nWithout a backup, this save cannot be undone from File > Restore Backup.")
            .arg(nativePath(error.path), reason.left(1).toUpper() + reason.mid(1))));
    QAbstractButton* save = namedButton(box.get(), QObject::tr("Save &Without Backup"), QMessageBox::AcceptRole,
                                        "saveWithoutBackupButton");
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    return box->clickedButton() == save;
}

bool askToSaveAs(QWidget* parent, const QString& path, const QString& why)
{
    const std::unique_ptr<QMessageBox> box(
        question(parent, QMessageBox::Warning, QObject::tr("%1 cannot be saved in place.").arg(fileNameOf(path)),
                 QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), why)));
    QAbstractButton* saveAs = namedButton(box.get(), QObject::tr("Save &As…"), QMessageBox::AcceptRole, "saveAsButton");
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(static_cast<QPushButton*>(saveAs));
    box->exec();
    return box->clickedButton() == saveAs;
}

KeptEditsChoice askToRestoreKeptEdits(QWidget* parent, const QString& path, const QDateTime& when)
{
    const std::unique_ptr<QMessageBox> box(question(
        parent, QMessageBox::Question,
        QObject::tr("Restore the changes to %1 that were not saved?").arg(fileNameOf(path)),
        QObject::tr("%1\n\nThe editor was ended on %2 (by a logout, a shutdown or a signal) while it held changes "
                    "to this file that were not saved. Restore puts them back into the window, where you can save "
                    "them or leave them; Discard forgets them. Cancel asks again the next time the file opens.")
            .arg(QDir::toNativeSeparators(path), when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    QAbstractButton* restore =
        namedButton(box.get(), QObject::tr("&Restore"), QMessageBox::AcceptRole, "restoreKeptEditsButton");
    QAbstractButton* discard =
        namedButton(box.get(), QObject::tr("&Discard"), QMessageBox::DestructiveRole, "discardKeptEditsButton");
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(static_cast<QPushButton*>(restore));
    box->exec();
    if (box->clickedButton() == restore)
        return KeptEditsChoice::Restore;
    if (box->clickedButton() == discard)
        return KeptEditsChoice::Discard;
    return KeptEditsChoice::Later;
}

} // namespace Messages
