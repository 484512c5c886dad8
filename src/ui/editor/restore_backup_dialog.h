// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File > Restore Backup…: the backups kept of the open save state, newest
// first, each with the fields in which it differs from the file now, and
// below the list every difference of the chosen backup, the backup's value
// beside the file's. The dialog only lets the user choose one; the window
// restores it.
#pragma once

#include "state/store/backup_store.h"
#include "state/formats/state_diff.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

/// One backup as the dialog lists it: plain data, so that the dialog needs
/// neither the store nor the file.
struct BackupChoice {
    quelmar::BackupEntry entry;
    std::vector<quelmar::FieldChange> changes; ///< from the backup's value to the file's
    QString problem;                           ///< why its values cannot be shown; empty when they can
    /// Bytes that differ outside the shown fields: the experience, the kill
    /// markers, the item storage, the emulator's own data.
    std::size_t otherBytes = 0;
    /// Whether it holds the file as it was when first opened in this window.
    bool firstLoaded = false;
};

class RestoreBackupDialog : public QDialog {
    Q_OBJECT
public:
    /// Lists `choices`, which must be newest first, over `parent`.
    explicit RestoreBackupDialog(std::vector<BackupChoice> choices, QWidget* parent = nullptr);

    /// The backup chosen when the dialog was accepted; nothing after Cancel.
    [[nodiscard]] std::optional<quelmar::BackupEntry> chosenEntry() const;

    /// Shows the dialog modally and returns the backup the user chose.
    [[nodiscard]] static std::optional<quelmar::BackupEntry> choose(std::vector<BackupChoice> choices,
                                                                   QWidget* parent);

    /// One change in words: "Character 1 - Level: 9 → 10"; a spell slot
    /// shows its list entries, "Character 2 - Spell slot 1: 3-Ice 1 → 24-Heal 1".
    [[nodiscard]] static QString changeText(const quelmar::FieldChange& change);

    /// A row's differences on one line, every change, as many as the column
    /// shows before it cuts the rest off: "Character 1 - Level: 9 → 42;
    /// Battle - Gold Pieces: 5 → 7"; or that it holds the file's values, or
    /// why it cannot be read.
    [[nodiscard]] static QString differencesText(const BackupChoice& choice);

    /// A backup's time in the local time zone, "2026-12-12 13:02:00", with
    /// `fractionDigits` digits of the second: "13:02:00.250".
    [[nodiscard]] static QString takenText(const quelmar::BackupEntry& entry, int fractionDigits = 0);

private:
    void buildList();
    void showDifferences();
    void updateRestoreButton();
    void restoreChosen();
    [[nodiscard]] int chosenRow() const;

    std::vector<BackupChoice> m_choices;
    int m_fractionDigits = 0;
    QLabel* m_intro = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_differencesTitle = nullptr;
    QTreeWidget* m_differences = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_restore = nullptr;
    std::optional<quelmar::BackupEntry> m_chosen;
};
