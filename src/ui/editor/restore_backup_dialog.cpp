// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restore_backup_dialog.h"

#include "state/store/backup_times.h"
#include "state/game/field_map.h"
#include "state/game/spell_list.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NumberColumn, TakenColumn, DifferencesColumn, ColumnCount };
enum DifferenceColumn { FieldColumn, BackupValueColumn, FileValueColumn, DifferenceColumnCount };

// "1,204": the program's words are English, whatever the locale.
QString countText(std::size_t count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(count));
}

QString otherBytesText(std::size_t count)
{
    return count == 1 ? QObject::tr("1 other byte") : QObject::tr("%1 other bytes").arg(countText(count));
}

QString valueText(const quelmar::Field& field, std::int64_t value)
{
    if (field.kind != quelmar::FieldKind::SpellCode)
        return QString::number(value);
    const std::optional<int> index = quelmar::spellIndexForCode(static_cast<std::uint8_t>(value));
    if (!index)
        return QObject::tr("Unknown (%1)").arg(value);
    const std::string_view text = quelmar::spellList()[static_cast<std::size_t>(*index)].text;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

RestoreBackupDialog::RestoreBackupDialog(std::vector<BackupChoice> choices, QWidget* parent)
    : QDialog(parent), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("restoreBackupDialog"));
    setWindowTitle(tr("Restore Backup"));
    setModal(true);
    // Two saves within one second keep two backups, which must not read as one.
    std::vector<std::chrono::system_clock::time_point> times;
    for (const BackupChoice& choice : m_choices)
        times.push_back(choice.entry.taken);
    m_fractionDigits = quelmar::fractionDigitsToTellApart(times);

    auto* layout = new QVBoxLayout(this);
    m_intro = new QLabel(tr("Choose the backup to write back into the file. Each backup is listed with the "
                            "values in which it differs from the file now, the backup's value first."),
                         this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setAccessibleName(tr("Backups"));
    m_list->setAccessibleDescription(tr("The backups of the file, newest first, with the values that differ"));
    m_intro->setBuddy(m_list);
    layout->addWidget(m_list, 2);

    m_differencesTitle = new QLabel(this);
    m_differencesTitle->setObjectName(QStringLiteral("differencesTitle"));
    m_differencesTitle->setWordWrap(true);
    layout->addWidget(m_differencesTitle);
    m_differences = new QTreeWidget(this);
    m_differences->setObjectName(QStringLiteral("differenceList"));
    m_differences->setAccessibleName(tr("Differences"));
    m_differences->setAccessibleDescription(tr("Every value in which the chosen backup differs from the file now"));
    m_differencesTitle->setBuddy(m_differences);
    layout->addWidget(m_differences, 3);

    m_empty = new QLabel(tr("No backups yet. A backup is kept each time a save changes the file."), this);
    m_empty->setObjectName(QStringLiteral("noBackupsLabel"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_empty, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    m_restore->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &RestoreBackupDialog::restoreChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    buildList();
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &RestoreBackupDialog::updateRestoreButton);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &RestoreBackupDialog::showDifferences);
    // Only a row that can be chosen is restored by a double-click on it, not
    // the row chosen before.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](const QTreeWidgetItem* item) {
        if (item->flags() & Qt::ItemIsSelectable)
            restoreChosen();
    });
    updateRestoreButton();
    showDifferences();
    // Room for a row's time and a few changes, and for the chosen backup's
    // differences below; a note alone needs little.
    if (m_choices.empty())
        resize(480, sizeHint().height());
    else
        resize(680, 460);
}

void RestoreBackupDialog::buildList()
{
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("No."), tr("Taken"), tr("Differences: backup \u2192 file now")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);

    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        const BackupChoice& choice = m_choices[i];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(NumberColumn, QString::number(i + 1));
        item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(TakenColumn, choice.firstLoaded
                                       ? tr("%1 (as first opened)").arg(takenText(choice.entry, m_fractionDigits))
                                       : takenText(choice.entry, m_fractionDigits));
        if (choice.firstLoaded)
            item->setToolTip(TakenColumn, tr("This backup holds the file as it was when you first opened it in "
                                             "this window."));
        // As many changes as the column shows, cut off at its edge; all of
        // them in the tooltip and in the list below.
        item->setText(DifferencesColumn, differencesText(choice));
        QStringList all;
        for (const quelmar::FieldChange& change : choice.changes)
            all << changeText(change);
        if (!all.isEmpty())
            item->setToolTip(DifferencesColumn, all.join(QLatin1Char('\n')));
        // A backup that cannot be read cannot be put back either.
        if (!choice.problem.isEmpty())
            item->setFlags(Qt::ItemIsEnabled);
    }
    m_list->resizeColumnToContents(NumberColumn);
    m_list->resizeColumnToContents(TakenColumn);
    // The newest backup that can be put back is chosen from the start, so
    // that Restore (or Enter) works at once.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (item->flags() & Qt::ItemIsSelectable) {
            m_list->setCurrentItem(item);
            break;
        }
    }

    m_differences->setColumnCount(DifferenceColumnCount);
    m_differences->setHeaderLabels({tr("Field"), tr("In the backup"), tr("In the file now")});
    m_differences->setRootIsDecorated(false);
    m_differences->setSelectionMode(QAbstractItemView::NoSelection);
    m_differences->header()->setSectionsMovable(false);

    const bool empty = m_choices.empty();
    m_intro->setVisible(!empty);
    m_list->setVisible(!empty);
    m_differencesTitle->setVisible(!empty);
    m_differences->setVisible(!empty);
    m_empty->setVisible(empty);
}

int RestoreBackupDialog::chosenRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
    return row >= 0 && static_cast<std::size_t>(row) < m_choices.size() ? row : -1;
}

void RestoreBackupDialog::showDifferences()
{
    m_differences->clear();
    const int row = chosenRow();
    if (row < 0) {
        m_differencesTitle->setText(tr("Choose a backup to see every value in which it differs from the file now."));
        return;
    }
    const BackupChoice& choice = m_choices[static_cast<std::size_t>(row)];
    const QString number = QString::number(row + 1);
    const QString taken = takenText(choice.entry, m_fractionDigits);
    if (!choice.problem.isEmpty()) {
        m_differencesTitle->setText(tr("Backup %1, taken %2, cannot be read: %3").arg(number, taken, choice.problem));
        return;
    }
    const QString backup = choice.firstLoaded
                               ? tr("Backup %1, taken %2, holds the file as you first opened it in this window. It")
                                     .arg(number, taken)
                               : tr("Backup %1, taken %2,").arg(number, taken);
    if (choice.changes.empty() && choice.otherBytes == 0) {
        m_differencesTitle->setText(tr("%1 holds the same values as the file now.").arg(backup));
        return;
    }
    if (choice.changes.empty()) {
        m_differencesTitle->setText(tr("%1 differs from the file now in no shown value, but in %2 (experience, "
                                       "kill markers, item storage or the emulator's own data).")
                                        .arg(backup, otherBytesText(choice.otherBytes)));
        return;
    }
    QString count = choice.changes.size() == 1 ? tr("1 value") : tr("%1 values").arg(choice.changes.size());
    if (choice.otherBytes > 0)
        count = tr("%1 and %2").arg(count, otherBytesText(choice.otherBytes));
    m_differencesTitle->setText(tr("%1 differs from the file now in %2:").arg(backup, count));
    for (const quelmar::FieldChange& change : choice.changes) {
        auto* item = new QTreeWidgetItem(m_differences);
        item->setText(FieldColumn, QString::fromStdString(change.field->label));
        item->setText(BackupValueColumn, valueText(*change.field, change.from));
        item->setText(FileValueColumn, valueText(*change.field, change.to));
    }
    m_differences->resizeColumnToContents(FieldColumn);
    m_differences->resizeColumnToContents(BackupValueColumn);
}

void RestoreBackupDialog::updateRestoreButton()
{
    m_restore->setEnabled(!m_list->selectedItems().isEmpty());
}

void RestoreBackupDialog::restoreChosen()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    m_chosen = m_choices[static_cast<std::size_t>(row)].entry;
    accept();
}

std::optional<quelmar::BackupEntry> RestoreBackupDialog::chosenEntry() const
{
    return result() == QDialog::Accepted ? m_chosen : std::nullopt;
}

std::optional<quelmar::BackupEntry> RestoreBackupDialog::choose(std::vector<BackupChoice> choices, QWidget* parent)
{
    RestoreBackupDialog dialog(std::move(choices), parent);
    dialog.exec();
    return dialog.chosenEntry();
}

QString RestoreBackupDialog::changeText(const quelmar::FieldChange& change)
{
    return QStringLiteral("%1: %2 \u2192 %3")
        .arg(QString::fromStdString(change.field->label), valueText(*change.field, change.from),
             valueText(*change.field, change.to));
}

QString RestoreBackupDialog::differencesText(const BackupChoice& choice)
{
    if (!choice.problem.isEmpty())
        return tr("Cannot be read: %1").arg(choice.problem);
    if (choice.changes.empty() && choice.otherBytes == 0)
        return tr("Same values as the file now");
    if (choice.changes.empty())
        return choice.otherBytes == 1 ? tr("No shown value differs, but 1 other byte does")
                                      : tr("No shown value differs, but %1 do").arg(otherBytesText(choice.otherBytes));
    QStringList shown;
    for (const quelmar::FieldChange& change : choice.changes)
        shown << changeText(change);
    QString text = shown.join(QStringLiteral("; "));
    if (choice.otherBytes > 0)
        text += tr("; and %1").arg(otherBytesText(choice.otherBytes));
    return text;
}

QString RestoreBackupDialog::takenText(const quelmar::BackupEntry& entry, int fractionDigits)
{
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.taken.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QString::fromStdString(quelmar::secondFraction(entry.taken, fractionDigits));
}
