// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page of the current battle: each enemy's HP with its "Kill it for me"
// box, the party's gold, the item-storage switch and the maker's address.
#pragma once

#include "container_pane.h"
#include "tab_stop.h"

#include <QList>
#include <array>

class LimitedLineEdit;
class QCheckBox;
class QLabel;
class QPushButton;

class BattlePage : public ContainerPane {
    Q_OBJECT
public:
    static constexpr int kEnemyCount = 3;

    /// The page named "picOptions_2".
    explicit BattlePage(QWidget* parent = nullptr);

    /// The HP box of enemy `enemy` (0..2).
    [[nodiscard]] LimitedLineEdit* enemyHpBox(int enemy) const { return m_enemyHp.at(static_cast<std::size_t>(enemy)); }
    /// The "Kill it for me" box of enemy `enemy` (0..2).
    [[nodiscard]] QCheckBox* killBox(int enemy) const { return m_kill.at(static_cast<std::size_t>(enemy)); }
    [[nodiscard]] LimitedLineEdit* goldBox() const { return m_gold; }
    /// The item-storage switch; its caption is its state.
    [[nodiscard]] QPushButton* itemStorageButton() const { return m_itemStorage; }
    [[nodiscard]] QLabel* webAddressLabel() const { return m_webAddress; }

    /// The page's controls that take the focus, with their place in the
    /// window's focus order.
    [[nodiscard]] QList<TabStop> tabStops() const { return m_tabStops; }

private:
    std::array<LimitedLineEdit*, kEnemyCount> m_enemyHp{};
    std::array<QCheckBox*, kEnemyCount> m_kill{};
    LimitedLineEdit* m_gold = nullptr;
    QPushButton* m_itemStorage = nullptr;
    QLabel* m_webAddress = nullptr;
    QList<TabStop> m_tabStops;
};
