// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page of one party character: level, HP, MP, guard, power, magic, speed,
// the "Max Exp. Points" box, the spell pane and the scroll bar that moves it.
// Both characters' pages have the same layout; index 0 is Character 1.
#pragma once

#include "container_pane.h"
#include "tab_stop.h"

#include <QList>

class LimitedLineEdit;
class QAbstractItemModel;
class QCheckBox;
class ReversibleScrollBar;
class SpellPane;

class CharacterPage : public ContainerPane {
    Q_OBJECT
public:
    /// The page of character 0 or 1, named "picOptions_0" or "picOptions_1";
    /// its spell slots list `spellList`, which the page does not own.
    CharacterPage(int character, QAbstractItemModel* spellList, QWidget* parent = nullptr);

    [[nodiscard]] int character() const { return m_character; }

    /// The text box of a per-character array on this page, e.g. "txtHPL".
    [[nodiscard]] LimitedLineEdit* textBox(QStringView arrayName) const;
    [[nodiscard]] LimitedLineEdit* magicBox() const { return m_magic; }
    [[nodiscard]] LimitedLineEdit* speedBox() const { return m_speed; }
    [[nodiscard]] QCheckBox* maxExperienceBox() const { return m_maxExperience; }
    [[nodiscard]] SpellPane* spellPane() const { return m_spellPane; }
    [[nodiscard]] ReversibleScrollBar* scrollBar() const { return m_scrollBar; }

    /// The page's controls that take the focus, with their place in the
    /// window's focus order.
    [[nodiscard]] QList<TabStop> tabStops() const { return m_tabStops; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Gives `control` the next place in the focus order, after those before it.
    void addTabStop(QWidget* control);
    void scrollSlotIntoView(int slot);

    int m_character = 0;
    LimitedLineEdit* m_magic = nullptr;
    LimitedLineEdit* m_speed = nullptr;
    QCheckBox* m_maxExperience = nullptr;
    SpellPane* m_spellPane = nullptr;
    ReversibleScrollBar* m_scrollBar = nullptr;
    QList<TabStop> m_tabStops;
};
