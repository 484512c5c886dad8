// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recent_files.h"

#include "editor_settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QVariantMap>

namespace {

const QString kKey = QStringLiteral("recent/files");
const QString kPath = QStringLiteral("path");
const QString kFormat = QStringLiteral("format");

QVariantList stored()
{
    return EditorSettings().value(kKey).toList();
}

void store(const QVariantList& entries)
{
    EditorSettings().setValue(kKey, entries);
}

} // namespace

RecentFiles::RecentFiles(QMenu* menu) : QObject(menu), m_menu(menu)
{
    // Another window of the editor may have opened a file since.
    connect(m_menu, &QMenu::aboutToShow, this, &RecentFiles::rebuild);
    rebuild();
}

void RecentFiles::add(const QString& path, const QString& format)
{
    QVariantList entries = stored();
    entries.removeIf([&](const QVariant& entry) { return entry.toMap().value(kPath).toString() == path; });
    entries.prepend(QVariantMap{{kPath, path}, {kFormat, format}});
    while (entries.size() > kMaxFiles)
        entries.removeLast();
    store(entries);
    rebuild();
}

void RecentFiles::remove(const QString& path)
{
    QVariantList entries = stored();
    entries.removeIf([&](const QVariant& entry) { return entry.toMap().value(kPath).toString() == path; });
    store(entries);
    rebuild();
}

void RecentFiles::clear()
{
    store({});
    rebuild();
}

QStringList RecentFiles::paths() const
{
    QStringList result;
    for (const QVariant& entry : stored())
        result << entry.toMap().value(kPath).toString();
    return result;
}

void RecentFiles::rebuild()
{
    // Not deleted at once: the entry chosen is still sending its signal
    // when the file it opens is added to the list again.
    for (QAction* action : m_menu->actions()) {
        m_menu->removeAction(action);
        action->setObjectName(QString());
        if (action->parent() == m_menu)
            action->deleteLater();
    }
    const QVariantList entries = stored();
    int number = 0;
    for (const QVariant& entry : entries) {
        const QString path = entry.toMap().value(kPath).toString();
        const QString format = entry.toMap().value(kFormat).toString();
        if (path.isEmpty() || number >= kMaxFiles)
            continue;
        ++number;
        const QFileInfo file(path);
        // Numbered 1 to 9, then 0, as keys to press in the open menu. An "&"
        // in a name is shown, not taken for one.
        QString name = file.fileName();
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        QString folder = QDir::toNativeSeparators(file.absolutePath());
        folder.replace(QLatin1Char('&'), QLatin1String("&&"));
        const QString text = tr("&%1 %2 (%3, in %4)").arg(number % 10).arg(name, format, folder);
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QStringLiteral("mnuFileRecent%1").arg(number));
        action->setData(path);
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    if (number == 0) {
        QAction* none = m_menu->addAction(tr("No recent files"));
        none->setObjectName(QStringLiteral("mnuFileRecentNone"));
        none->setEnabled(false);
    }
    m_menu->addSeparator();
    QAction* clearList = m_menu->addAction(tr("&Clear Recent Files"), this, &RecentFiles::clear);
    clearList->setObjectName(QStringLiteral("mnuFileRecentClear"));
    clearList->setEnabled(number > 0);
}
