// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spell_pane.h"

#include "spell_box_style.h"
#include "control_name.h"
#include "state/spell_list.h"
#include "twips.h"

#include <QComboBox>
#include <QEvent>

namespace {

constexpr int kRowsPerColumn = 4;
constexpr int kFirstLeft = 120;
constexpr int kFirstTop = 120;
constexpr int kColumnStep = 1320;
constexpr int kRowStep = 360;
constexpr int kBoxWidth = 1215;
constexpr int kBoxHeight = 315;

QComboBox* makeSlotBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // The list is the fixed spell list: Enter must not add the typed text to it,
    // and typing must not be completed into an entry the user did not ask for.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    // A wheel turn must not give a box the focus, or it would then change it.
    box->setFocusPolicy(Qt::StrongFocus);
    for (const quelmar::SpellEntry& entry : quelmar::spellList())
        box->addItem(QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

} // namespace

SpellPane::SpellPane(int character, QWidget* parent) : ContainerPane(parent)
{
    setObjectName(arrayElementName(u"pic", character));
    const QString arrayName = QStringLiteral("cboMagic%1").arg(character + 1);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QComboBox* box = makeSlotBox(this, arrayElementName(arrayName, slot));
        box->setGeometry(twipsRect(kFirstLeft + kColumnStep * (slot / kRowsPerColumn),
                                   kFirstTop + kRowStep * (slot % kRowsPerColumn), kBoxWidth, kBoxHeight));
        m_slots[static_cast<std::size_t>(slot)] = box;
    }
    // The boxes don't own their style. As the pane's last child it is
    // deleted after them.
    auto* style = new SpellBoxStyle;
    style->setParent(this);
    for (QComboBox* box : m_slots) {
        box->setStyle(style);
        box->installEventFilter(this);
    }
}

bool SpellPane::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes lie in a pane the user scrolls: a wheel turn while passing
    // over them must not change a spell unseen. Only the box with the focus
    // takes the wheel; otherwise the turn goes on to the page, which scrolls.
    if (event->type() == QEvent::Wheel) {
        const auto* box = qobject_cast<QComboBox*>(watched);
        if (box && !box->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return ContainerPane::eventFilter(watched, event);
}
