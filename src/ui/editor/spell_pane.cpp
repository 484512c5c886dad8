// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_pane.h"

#include "control_name.h"
#include "spell_box_style.h"
#include "twips.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kRowsPerColumn = 4;
constexpr int kFirstLeft = 120;
constexpr int kFirstTop = 120;
constexpr int kColumnStep = 1320;
constexpr int kRowStep = 360;
constexpr int kBoxWidth = 1215;
constexpr int kBoxHeight = 315;

// `placeholder` only stands in while the line edit is handed over: a combo
// box given a line edit without a completer builds a completer of its own
// over the whole list, which the spell boxes must not have and which would
// cost more than the rest of the box.
QComboBox* makeSlotBox(QWidget* parent, const QString& name, QAbstractItemModel* spellList, QStyle* style,
                       QCompleter* placeholder, QObject* filter)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The filter first, so that it sees the style change below.
    box->installEventFilter(filter);
    // Set before anything else, so the box is never polished in the
    // application's style first and then once more in this one.
    box->setStyle(style);
    box->setModel(spellList);
    // The list is the fixed spell list: Enter must not add the typed text to it,
    // and typing must not be completed into an entry the user did not ask for.
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* edit = new QLineEdit(box);
    edit->setCompleter(placeholder);
    // Giving the box a line edit makes it editable. Unlike setEditable(true)
    // this leaves the drop-down list to be built when it is first opened.
    box->setLineEdit(edit);
    box->setCompleter(nullptr);
    // A wheel turn must not give a box the focus, or it would then change it.
    box->setFocusPolicy(Qt::StrongFocus);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

} // namespace

SpellPane::SpellPane(int character, QAbstractItemModel* spellList, QWidget* parent) : ContainerPane(parent)
{
    setObjectName(arrayElementName(u"pic", character));
    setAccessibleName(tr("Character %1 spells").arg(character + 1));
    // The boxes don't own their style. As the pane's first child it would be
    // deleted before them, so it is made a child once they exist.
    auto* style = new SpellBoxStyle;
    QCompleter placeholder;
    const QString arrayName = QStringLiteral("cboMagic%1").arg(character + 1);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QComboBox* box =
            makeSlotBox(this, arrayElementName(arrayName, slot), spellList, style, &placeholder, this);
        box->setGeometry(twipsRect(slotLeftTwips(slot), kFirstTop + kRowStep * (slot % kRowsPerColumn), kBoxWidth,
                                   kBoxHeight));
        m_slots[static_cast<std::size_t>(slot)] = box;
    }
    // As the pane's last child it is deleted after the boxes.
    style->setParent(this);
}

int SpellPane::slotLeftTwips(int slot)
{
    return kFirstLeft + kColumnStep * (slot / kRowsPerColumn);
}

int SpellPane::slotRightTwips(int slot)
{
    return slotLeftTwips(slot) + kBoxWidth;
}

int SpellPane::slotMarginTwips()
{
    return kFirstLeft;
}

bool SpellPane::eventFilter(QObject* watched, QEvent* event)
{
    const auto* box = qobject_cast<QComboBox*>(watched);
    // QComboBox answers a change of style by building its drop-down list at
    // once, and each box gets its style while it is made. Until a box is
    // first shown nothing in it depends on the style, and the list, built
    // when it is first opened, takes the style the box has by then.
    if (event->type() == QEvent::StyleChange && box && !box->testAttribute(Qt::WA_WState_Polished))
        return true;
    // The boxes lie in a pane the user scrolls: a wheel turn while passing
    // over them must not change a spell unseen. Only the box with the focus
    // takes the wheel; otherwise the turn goes on to the page, which scrolls.
    if (event->type() == QEvent::Wheel && box && !box->hasFocus()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn && box) {
        const auto found = std::find(m_slots.begin(), m_slots.end(), box);
        if (found != m_slots.end())
            emit slotFocused(static_cast<int>(found - m_slots.begin()));
    }
    return ContainerPane::eventFilter(watched, event);
}
