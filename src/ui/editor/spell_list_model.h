// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The spell list as an item model that every spell combo box shows.
//
// All thirty-two boxes share one instance instead of each filling a list of
// its own, which made up much of the editor's start-up. The model cannot be
// changed: it has no setData, insertRows or removeRows, so no box can add a
// typed text to the list, rename or remove an entry and thereby change the
// list that all the other boxes show.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class SpellListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SpellListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<QString> m_texts;
};
