// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_list_model.h"

#include "state/game/spell_list.h"

SpellListModel::SpellListModel(QObject* parent) : QAbstractListModel(parent)
{
    m_texts.reserve(quelmar::kSpellEntryCount);
    for (const quelmar::SpellEntry& entry : quelmar::spellList())
        m_texts.append(QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
}

int SpellListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

QVariant SpellListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts.at(index.row());
    return {};
}

Qt::ItemFlags SpellListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
