// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restore_backup_dialog.h"

#include "state/field_map.h"
#include "state/spell_list.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NumberColumn, TakenColumn, DifferencesColumn, ColumnCount };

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

    auto* layout = new QVBoxLayout(this);
    m_intro = new QLabel(tr("Choose the backup to put back into the file. Each backup is listed with the "
                            "values in which it differs from the file now."),
                         this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setAccessibleName(tr("Backups"));
    m_list->setAccessibleDescription(tr("The backups of the file, newest first, with the values that differ"));
    m_intro->setBuddy(m_list);
    layout->addWidget(m_list, 1);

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
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &RestoreBackupDialog::restoreChosen);
    updateRestoreButton();
    // Room for a time and three changes a row; a note alone needs little.
    if (m_choices.empty())
        resize(480, sizeHint().height());
    else
        resize(680, 340);
}

void RestoreBackupDialog::buildList()
{
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("No."), tr("Taken"), tr("Differences from the file")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    // Rows run over several lines; the shading shows where each ends.
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);

    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        const BackupChoice& choice = m_choices[i];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(NumberColumn, QString::number(i + 1));
        // A row is as tall as its changes; its number and time stand by the first.
        item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignTop);
        item->setText(TakenColumn, takenText(choice.entry));
        item->setTextAlignment(TakenColumn, Qt::AlignLeft | Qt::AlignTop);
        item->setText(DifferencesColumn, differencesText(choice));
        // Every change, where the row has room for only a few.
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

    const bool empty = m_choices.empty();
    m_intro->setVisible(!empty);
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

void RestoreBackupDialog::updateRestoreButton()
{
    m_restore->setEnabled(!m_list->selectedItems().isEmpty());
}

void RestoreBackupDialog::restoreChosen()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_list->indexOfTopLevelItem(selected.front());
    if (row < 0 || static_cast<std::size_t>(row) >= m_choices.size())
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
    if (choice.changes.empty())
        return tr("Same values as the file");
    QStringList shown;
    for (std::size_t i = 0; i < choice.changes.size() && i < kChangesShown; ++i)
        shown << changeText(choice.changes[i]);
    if (choice.changes.size() > kChangesShown)
        shown << tr("and %1 more").arg(choice.changes.size() - kChangesShown);
    // One change a line: three labels side by side do not fit any window.
    return shown.join(QLatin1Char('\n'));
}

QString RestoreBackupDialog::takenText(const quelmar::BackupEntry& entry)
{
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.taken.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
