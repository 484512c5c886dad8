// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "open_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

OpenFileDialog::OpenFileDialog(QWidget* owner) : QObject(owner), m_owner(owner)
{
}

QStringList OpenFileDialog::nameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A trailing "|" leaves an empty last part, which adds no type.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        if (patterns.isEmpty())
            continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of the text, so
        // they go there even when the description already shows them.
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        if (description.endsWith(shown))
            result << description;
        else if (description.isEmpty())
            result << shown;
        else
            result << description + QLatin1Char(' ') + shown;
    }
    result << QObject::tr("All files (*)");
    return result;
}

bool OpenFileDialog::showOpen()
{
    QFileDialog dialog(m_owner, tr("Open"));
    dialog.setObjectName(QStringLiteral("openFileDialog"));
    // Qt's own dialog looks and behaves the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters = nameFilters(m_filter);
    // "All files" stays last.
    for (const QString& more : m_moreNameFilters)
        filters.insert(filters.size() - 1, more);
    dialog.setNameFilters(filters);
    if (!m_fileName.isEmpty()) {
        const QFileInfo last(m_fileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    // A folder the user already keeps in the sidebar stays theirs.
    QList<QUrl> sidebar = dialog.sidebarUrls();
    QList<QUrl> added;
    for (const QUrl& folder : m_sidebarFolders) {
        if (!sidebar.contains(folder)) {
            sidebar << folder;
            added << folder;
        }
    }
    if (!added.isEmpty())
        dialog.setSidebarUrls(sidebar);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The dialog writes its sidebar into Qt's settings when it goes; the
    // user's own changes to it are kept, the folders added here are not.
    if (!added.isEmpty()) {
        QList<QUrl> kept = dialog.sidebarUrls();
        kept.removeIf([&](const QUrl& url) { return added.contains(url); });
        dialog.setSidebarUrls(kept);
    }
    if (!accepted)
        return false;
    m_fileName = dialog.selectedFiles().constFirst();
    return true;
}
