// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's open-file dialog: a filter written as "description|pattern|"
// pairs, more file types and sidebar folders beside it, a modal showOpen(),
// and the chosen path kept between commands, so that Save writes to the
// file that Open chose.
#pragma once

#include "state_file_places.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class OpenFileDialog : public QObject {
    Q_OBJECT
public:
    /// The dialog is shown over `owner`, which also owns this object.
    explicit OpenFileDialog(QWidget* owner);

    /// The file types offered, as "description|pattern|description|pattern";
    /// several patterns of one type are separated by ";".
    void setFilter(const QString& filter) { m_filter = filter; }
    [[nodiscard]] QString filter() const { return m_filter; }

    /// Qt name filters ("description (patterns)") offered after the
    /// filter's own types and before "All files".
    void setMoreNameFilters(const QStringList& nameFilters) { m_moreNameFilters = nameFilters; }

    /// The type the dialog starts on until the user has confirmed a file
    /// with another; the type chosen then, and the folder, are remembered
    /// in the editor's settings for the next dialog, in this run or later.
    void setStartingNameFilter(const QString& nameFilter) { m_startingNameFilter = nameFilter; }

    /// Folders the sidebar offers below the usual places while the dialog
    /// is shown, named (see sidebar_places.h).
    void setSidebarPlaces(const QList<StatePlace>& places) { m_sidebarPlaces = places; }

    /// The path chosen at the last confirmed showOpen(); empty before that.
    [[nodiscard]] QString fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }

    /// Shows the dialog modally. Returns true when the user confirmed a
    /// file, which then becomes fileName(); a cancel keeps the earlier name.
    bool showOpen();

    /// Qt's name filters for a filter string: one "description (patterns)"
    /// per pair, then one for all files.
    [[nodiscard]] static QStringList nameFilters(const QString& filter);

private:
    QWidget* m_owner = nullptr;
    QString m_filter;
    QStringList m_moreNameFilters;
    QString m_startingNameFilter;
    QList<StatePlace> m_sidebarPlaces;
    QString m_fileName;
};
