// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The question an archive of several save states asks when it is opened (a
// bsnes .bsz keeps every quick slot, undo and named state of a game in one
// file): which of them to edit. Each is listed with the time the emulator
// saved it; the window then opens the one chosen.
#pragma once

#include "state/formats/state_decoder.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QTreeWidget;

class SlotChooserDialog : public QDialog {
    Q_OBJECT
public:
    /// Lists the states of the archive `fileName` in the archive's order,
    /// with `preferred` (a slot's name) chosen, or the one saved last.
    SlotChooserDialog(const QString& fileName, std::vector<quelmar::StateSlot> entries, const QString& preferred,
                      QWidget* parent = nullptr);

    /// The slot's name ("Quick/Slot 1") chosen when the dialog was accepted.
    [[nodiscard]] QString chosenSlot() const;

    /// Shows the dialog modally; the slot chosen, or nothing after Cancel.
    [[nodiscard]] static std::optional<QString> choose(const QString& fileName,
                                                       std::vector<quelmar::StateSlot> entries,
                                                       const QString& preferred, QWidget* parent);

    /// When the emulator saved a state, in the local time zone: "2026-12-13 00:39".
    [[nodiscard]] static QString savedText(std::int64_t modified);

private:
    std::vector<quelmar::StateSlot> m_entries;
    QTreeWidget* m_list = nullptr;
};
