// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers and tooltips say about the controls that show the
// fields of a save state. The words come from the core's field table: each
// control's name says what it is ("Character 1 level", "Enemy 3 HP"), its
// description says the values it takes, the same range the save checks, and
// its tooltip shows both.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractButton;
class QComboBox;

namespace quelmar {
struct Field;
}

class FieldAccessibility : public QObject {
    Q_OBJECT
public:
    /// Names and describes every field control of `window`, which owns the
    /// object, and keeps each spell slot's words up to date: a slot showing
    /// "Unknown" tells the code the file holds for it.
    explicit FieldAccessibility(QWidget* window);

    /// The words a spell slot has when it shows `text`, loaded with `keptCode`
    /// when that is 0..255 (negative: no kept code).
    [[nodiscard]] static QString spellSlotDescription(const quelmar::Field& field, const QString& text,
                                                      int keptCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void describeSpellSlot(QComboBox* box);

    QHash<const QComboBox*, const quelmar::Field*> m_spellSlots;
};

/// Sets the item-storage switch on or off: its caption, which holds its state,
/// and its check state, which tells screen readers whether it is pressed.
void setItemStorageState(QAbstractButton* button, bool on);

/// The tooltip of a field control: its name on the first line, in bold, then
/// what it takes.
[[nodiscard]] QString fieldToolTip(const QString& name, const QString& description);
