// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "slot_chooser_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

enum Column { NameColumn, SavedColumn, ColumnCount };

} // namespace

SlotChooserDialog::SlotChooserDialog(const QString& fileName, std::vector<quelmar::StateSlot> entries,
                                     const QString& preferred, QWidget* parent)
    : QDialog(parent), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("slotChooser"));
    setWindowTitle(tr("Open a State"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("%1 holds %n save states. Choose the one to open:", nullptr,
                                static_cast<int>(m_entries.size()))
                                 .arg(fileName),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("slotList"));
    m_list->setAccessibleName(tr("Save states"));
    m_list->setAccessibleDescription(tr("The save states the file holds, with the time each was saved"));
    intro->setBuddy(m_list);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("State"), tr("Saved")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionsMovable(false);
    layout->addWidget(m_list);

    // The state the user had open, or else the one the player saved last:
    // what a player who just saved in the game means to change. bsnes's
    // undo and redo states are its own copies of what a load or save
    // replaced, written behind the player's back, so they come last.
    const auto keptByTheEmulator = [](const quelmar::StateSlot& entry) {
        return entry.name == "Quick/Undo" || entry.name == "Quick/Redo";
    };
    const auto newest = std::ranges::max_element(m_entries, {}, [&](const quelmar::StateSlot& entry) {
        return std::pair(!keptByTheEmulator(entry), entry.modified);
    });
    QTreeWidgetItem* chosen = nullptr;
    for (const quelmar::StateSlot& entry : m_entries) {
        auto* item = new QTreeWidgetItem(m_list);
        const QString name = QString::fromStdString(entry.name);
        item->setText(NameColumn, name);
        item->setText(SavedColumn, savedText(entry.modified));
        if (name == preferred)
            chosen = item;
    }
    if (!chosen && newest != m_entries.end())
        chosen = m_list->topLevelItem(static_cast<int>(newest - m_entries.begin()));
    m_list->setCurrentItem(chosen);
    m_list->resizeColumnToContents(NameColumn);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openButton"));
    open->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Open needs a state to open.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this, open] { open->setEnabled(!m_list->selectedItems().isEmpty()); });
    m_list->setFocus();
    // Room for a long state name and its time without cutting either.
    resize(std::max(sizeHint().width(), 460), sizeHint().height());
}

QString SlotChooserDialog::chosenSlot() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->text(NameColumn) : QString();
}

std::optional<QString> SlotChooserDialog::choose(const QString& fileName, std::vector<quelmar::StateSlot> entries,
                                                 const QString& preferred, QWidget* parent)
{
    SlotChooserDialog dialog(fileName, std::move(entries), preferred, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenSlot().isEmpty())
        return std::nullopt;
    return dialog.chosenSlot();
}

QString SlotChooserDialog::savedText(std::int64_t modified)
{
    if (modified <= 0)
        return tr("unknown");
    return QDateTime::fromSecsSinceEpoch(modified).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
