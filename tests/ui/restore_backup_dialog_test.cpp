// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Restore Backup dialog on its own: what each row says, and which backup
// each way of closing it hands back. The time zone is fixed by the test's
// environment (TZ), so the times shown are known.
#include "ui/editor/restore_backup_dialog.h"

#include "state/game/field_map.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace std::chrono_literals;

namespace {

const std::chrono::system_clock::time_point kNoon = std::chrono::sys_days(std::chrono::year(2026) / 12 / 12) + 12h;

quelmar::FieldChange change(const char* name, std::int64_t from, std::int64_t to)
{
    return {quelmar::findFieldByName(name), from, to};
}

BackupChoice choice(const char* fileName, std::chrono::system_clock::time_point taken,
                    std::vector<quelmar::FieldChange> changes, QString problem = {})
{
    return {{std::string("/backups/slot.zst-0123456789abcdef/") + fileName, taken, fileName, 0, std::nullopt},
            std::move(changes), std::move(problem)};
}

// Newest first, as the store lists them.
std::vector<BackupChoice> threeBackups()
{
    return {
        choice("c.backup", kNoon + 2min,
               {change("char1.level", 9, 42), change("char1.hp_left", 1, 1234), change("char2.spell1", 3, 24),
                change("enemy3.hp", 7, 65535), change("gold", 5, 9999999)}),
        choice("b.backup", kNoon + 1min, {change("char1.level", 9, 42)}),
        choice("a.backup", kNoon, {}),
    };
}

QTreeWidget* listOf(const RestoreBackupDialog& dialog)
{
    return dialog.findChild<QTreeWidget*>(QStringLiteral("backupList"));
}

QPushButton* button(const RestoreBackupDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// The centre of a row, where the user clicks it.
QPoint rowCentre(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

enum class Way { Cancel, EnterAtOnce, ClickRowThenRestore, DoubleClickRow };

} // namespace

class RestoreBackupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void rowsSayWhenAndWhatDiffersInWords()
    {
        RestoreBackupDialog dialog(threeBackups());
        QTreeWidget* list = listOf(dialog);
        QVERIFY(list);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Restore Backup"));
        QVERIFY(dialog.isModal());
        QCOMPARE(list->accessibleName(), QStringLiteral("Backups"));
        QVERIFY(!list->accessibleDescription().isEmpty());
        QCOMPARE(list->topLevelItemCount(), 3);

        // Every change on one line, cut off at the column's edge; the
        // header says which side is the backup.
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Differences: backup \u2192 file now"));
        const QStringList expected[] = {
            {"1", "2026-12-12 13:02:00",
             "Character 1 - Level: 9 \u2192 42; Character 1 - HP (left): 1 \u2192 1234; "
             "Character 2 - Spell slot 1: 3-Ice 1 \u2192 24-Heal 1; Battle - Enemy #3 HP: 7 \u2192 65535; "
             "Battle - Gold Pieces: 5 \u2192 9999999"},
            {"2", "2026-12-12 13:01:00", "Character 1 - Level: 9 \u2192 42"},
            {"3", "2026-12-12 13:00:00", "Same values as the file now"},
        };
        for (int row = 0; row < 3; ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const QStringList shown = {item->text(0), item->text(1), item->text(2)};
            QCOMPARE(shown, expected[row]);
        }
        QCOMPARE(list->textElideMode(), Qt::ElideRight);
        // The tooltip names every change, one a line.
        const QStringList tip = list->topLevelItem(0)->toolTip(2).split(QLatin1Char('\n'));
        QCOMPARE(tip.size(), 5);
        QCOMPARE(tip.back(), QStringLiteral("Battle - Gold Pieces: 5 \u2192 9999999"));

        // Spell codes without a list entry still show the number.
        QCOMPARE(RestoreBackupDialog::changeText(change("char2.spell2", 64, 1)),
                 QStringLiteral("Character 2 - Spell slot 2: Unknown (64) \u2192 1-Fire 1"));
    }

    // The chosen backup's differences, every one, in a list of their own
    // whose columns say which value is the backup's and which the file's.
    void theChosenBackupsDifferencesAreListedSideBySide()
    {
        RestoreBackupDialog dialog(threeBackups());
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* differences = dialog.findChild<QTreeWidget*>(QStringLiteral("differenceList"));
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("differencesTitle"));
        QVERIFY(differences && title);
        QCOMPARE(title->buddy(), differences);

        // The newest backup is chosen from the start.
        QTreeWidget* list = listOf(dialog);
        QCOMPARE(list->selectedItems().value(0), list->topLevelItem(0));
        const QStringList header = {differences->headerItem()->text(0), differences->headerItem()->text(1),
                                    differences->headerItem()->text(2)};
        QCOMPARE(header, (QStringList{"Field", "In the backup", "In the file now"}));
        QCOMPARE(title->text(), QStringLiteral("Backup 1, taken 2026-12-12 13:02:00, differs from the file now in 5 "
                                               "values:"));
        QCOMPARE(differences->topLevelItemCount(), 5);
        const QTreeWidgetItem* spell = differences->topLevelItem(2);
        QCOMPARE((QStringList{spell->text(0), spell->text(1), spell->text(2)}),
                 (QStringList{"Character 2 - Spell slot 1", "3-Ice 1", "24-Heal 1"}));

        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->selectedItems().value(0), list->topLevelItem(2));
        QCOMPARE(differences->topLevelItemCount(), 0);
        QCOMPARE(title->text(), QStringLiteral("Backup 3, taken 2026-12-12 13:00:00, holds the same values as the file "
                                               "now."));
    }

    // Two backups within one second read as two times.
    void backupsWithinOneSecondAreToldApart()
    {
        RestoreBackupDialog dialog({choice("b.backup", kNoon + 1s + 250ms, {}), choice("a.backup", kNoon + 1s, {}),
                                    choice("old.backup", kNoon - 1h, {})});
        QTreeWidget* list = listOf(dialog);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2026-12-12 13:00:01.250"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2026-12-12 13:00:01.000"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("2026-12-12 12:00:00.000"));
    }

    void choosing_data()
    {
        QTest::addColumn<int>("backups");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("chosen"); ///< the chosen backup's file name; empty for none

        QTest::newRow("cancel") << 3 << int(Way::Cancel) << -1 << QString();
        QTest::newRow("Enter at once") << 3 << int(Way::EnterAtOnce) << 0 << QStringLiteral("c.backup");
        QTest::newRow("row 1, then Restore") << 3 << int(Way::ClickRowThenRestore) << 0 << QStringLiteral("c.backup");
        QTest::newRow("row 3 by double-click") << 3 << int(Way::DoubleClickRow) << 2 << QStringLiteral("a.backup");
        QTest::newRow("empty list") << 0 << int(Way::Cancel) << -1 << QString();
    }

    void choosing()
    {
        QFETCH(int, backups);
        QFETCH(int, way);
        QFETCH(int, row);
        QFETCH(QString, chosen);
        std::vector<BackupChoice> choices = threeBackups();
        choices.resize(static_cast<std::size_t>(backups));
        RestoreBackupDialog dialog(choices);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QTreeWidget* list = listOf(dialog);
        QPushButton* restore = button(dialog, "restoreButton");
        // With nothing to restore, Enter answers Cancel, which then has the focus.
        QCOMPARE(restore->isDefault(), backups > 0);
        // The newest backup is chosen at once, so Restore works without a key pressed first.
        QCOMPARE(restore->isEnabled(), backups > 0);
        if (backups > 0)
            QCOMPARE(list->selectedItems().value(0), list->topLevelItem(0));
        auto* empty = dialog.findChild<QLabel*>(QStringLiteral("noBackupsLabel"));
        QCOMPARE(empty->isVisible(), backups == 0);
        QCOMPARE(list->isVisible(), backups > 0);
        if (backups == 0)
            QVERIFY(empty->text().startsWith(QStringLiteral("No backups yet")));

        switch (static_cast<Way>(way)) {
        case Way::Cancel:
            QTest::mouseClick(button(dialog, "cancelButton"), Qt::LeftButton);
            break;
        case Way::EnterAtOnce:
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case Way::ClickRowThenRestore:
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
            QVERIFY(restore->isEnabled());
            QCOMPARE(finished.count(), 0);
            QTest::mouseClick(restore, Qt::LeftButton);
            break;
        case Way::DoubleClickRow:
            // A double-click begins as a click, which chooses the row.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
            break;
        }

        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.front().front().toInt(), chosen.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        const std::optional<quelmar::BackupEntry> entry = dialog.chosenEntry();
        QCOMPARE(entry.has_value(), !chosen.isEmpty());
        if (entry) {
            QVERIFY(QString::fromStdString(entry->path).endsWith(QLatin1Char('/') + chosen));
            QVERIFY(entry->taken == choices[static_cast<std::size_t>(row)].entry.taken);
        }
    }

    // The backup that holds the file as first opened in this window is
    // marked, and bytes that differ outside the shown fields are counted:
    // "same values" alone would hide a restore that undoes experience, kill
    // markers or items.
    void firstOpenedAndOtherBytesAreTold()
    {
        std::vector<BackupChoice> choices = threeBackups();
        choices[0].otherBytes = 1204;
        choices[1].firstLoaded = true;
        choices[2].otherBytes = 1;
        RestoreBackupDialog dialog(choices);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* list = listOf(dialog);
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("differencesTitle"));

        QVERIFY(list->topLevelItem(0)->text(2).endsWith(QStringLiteral("; and 1,204 other bytes")));
        QCOMPARE(title->text(), QStringLiteral("Backup 1, taken 2026-12-12 13:02:00, differs from the file now in 5 "
                                               "values and 1,204 other bytes:"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2026-12-12 13:01:00 (as first opened)"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2026-12-12 13:02:00"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("No shown value differs, but 1 other byte does"));

        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(title->text(), QStringLiteral("Backup 2, taken 2026-12-12 13:01:00, holds the file as you first opened "
                                               "it in this window. It differs from the file now in 1 value:"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(title->text(), QStringLiteral("Backup 3, taken 2026-12-12 13:00:00, differs from the file now in no "
                                               "shown value, but in 1 other byte (experience, kill markers, item "
                                               "storage or the emulator's own data)."));
        dialog.reject();
    }

    // An unreadable newest backup is passed over: the newest one that can be
    // put back is chosen.
    void theNewestReadableBackupIsChosen()
    {
        std::vector<BackupChoice> choices = threeBackups();
        choices.insert(choices.begin(), choice("broken.backup", kNoon + 3min, {}, QStringLiteral("Permission denied")));
        RestoreBackupDialog dialog(choices);
        QTreeWidget* list = listOf(dialog);
        QCOMPARE(list->selectedItems().value(0), list->topLevelItem(1));
        QVERIFY(button(dialog, "restoreButton")->isEnabled());
    }

    void anUnreadableBackupIsShownButCannotBeChosen()
    {
        std::vector<BackupChoice> choices = threeBackups();
        choices.insert(choices.begin() + 1, choice("broken.backup", kNoon + 90s, {}, QStringLiteral("Permission denied")));
        RestoreBackupDialog dialog(choices);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* list = listOf(dialog);

        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("Cannot be read: Permission denied"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
        QVERIFY(dialog.isVisible());
        QVERIFY(!button(dialog, "restoreButton")->isEnabled());
        dialog.reject();
        QVERIFY(!dialog.chosenEntry());
    }
};

QTEST_MAIN(RestoreBackupDialogTest)
#include "restore_backup_dialog_test.moc"
