// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One character's sixteen spell slots: editable combo boxes in four columns
// of four, numbered down each column. The pane is wider than its page and is
// moved sideways by the page's scroll bar.
#pragma once

#include "container_pane.h"

#include <array>

class QAbstractItemModel;
class QComboBox;

class SpellPane : public ContainerPane {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 16;

    /// The pane of character 0 or 1; its combo boxes are named after the
    /// character ("cboMagic1_0" .. "cboMagic1_15" for character 0) and list
    /// `spellList`, which the pane does not own and must outlive the pane's
    /// use of it.
    SpellPane(int character, QAbstractItemModel* spellList, QWidget* parent = nullptr);

    /// The combo box of spell slot `slot` (0..15).
    [[nodiscard]] QComboBox* slotBox(int slot) const { return m_slots.at(static_cast<std::size_t>(slot)); }

    /// The left and right edges of a slot's box within the pane, in twips.
    [[nodiscard]] static int slotLeftTwips(int slot);
    [[nodiscard]] static int slotRightTwips(int slot);
    /// The room the pane leaves to the left of its first column, in twips.
    [[nodiscard]] static int slotMarginTwips();

signals:
    /// Slot `slot` (0..15) has taken the keyboard focus.
    void slotFocused(int slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QComboBox*, kSlotCount> m_slots{};
};
