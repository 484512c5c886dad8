// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "open_file_dialog.h"

#include "editor_settings.h"
#include "sidebar_places.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {

const QString kLastFolderKey = QStringLiteral("open/lastFolder");
const QString kLastFilterKey = QStringLiteral("open/lastNameFilter");

} // namespace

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
    EditorSettings settings;
    // The type the user chose last, while the dialog still offers it; else
    // the one that lists every emulator's states.
    const QString lastFilter = settings.value(kLastFilterKey).toString();
    if (filters.contains(lastFilter))
        dialog.selectNameFilter(lastFilter);
    else if (filters.contains(m_startingNameFilter))
        dialog.selectNameFilter(m_startingNameFilter);
    // Beside the open file; else where the user last found one.
    if (!m_fileName.isEmpty()) {
        const QFileInfo last(m_fileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (const QString folder = settings.value(kLastFolderKey).toString();
               !folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    }
    // Taken out of the sidebar again before the dialog goes.
    const SidebarPlaces places(&dialog, m_sidebarPlaces);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!accepted)
        return false;
    m_fileName = dialog.selectedFiles().constFirst();
    settings.setValue(kLastFolderKey, QFileInfo(m_fileName).absolutePath());
    settings.setValue(kLastFilterKey, dialog.selectedNameFilter());
    return true;
}
