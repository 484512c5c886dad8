// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_accessibility.h"

#include "field_controls.h"
#include "item_storage_caption.h"
#include "state/game/field_description.h"
#include "state/game/field_map.h"
#include "state/game/spell_list.h"
#include "typing_limits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    control->setToolTip(fieldToolTip(name, description));
}

// On Linux, Qt reports a combo box's current text as its name, and leaves
// what the box is to the label that names it; a spell slot has no label on
// screen, so it is given one that is never shown. Without it a screen reader
// would read "24-Heal 1, combo box" and never say which slot that is.
void nameByHiddenLabel(QWidget* control, const QString& name)
{
    auto* label = new QLabel(name, control->parentWidget());
    label->setObjectName(control->objectName() + QStringLiteral("_name"));
    label->setBuddy(control);
    label->hide();
}

const quelmar::Field& itemStorageField()
{
    return *quelmar::findFieldByControl("Command1", -1);
}

} // namespace

QString fieldToolTip(const QString& name, const QString& description)
{
    // Rich text, so that Qt wraps a long description instead of running
    // the tooltip across the screen.
    return QStringLiteral("<b>%1</b><br>%2").arg(name.toHtmlEscaped(), description.toHtmlEscaped());
}

FieldAccessibility::FieldAccessibility(QWidget* window) : QObject(window)
{
    // One walk over the window's widgets instead of a search for each field.
    QHash<QString, QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (const QString name = widget->objectName(); !name.isEmpty())
            controls.insert(name, widget);
    }
    for (const quelmar::Field& field : quelmar::fieldTable()) {
        QWidget* control = controls.value(fromCore(field.objectName()));
        Q_ASSERT_X(control, "FieldAccessibility", field.objectName().c_str());
        if (!control)
            continue;
        const QString name = fromCore(field.spokenName);
        if (auto* box = qobject_cast<QComboBox*>(control); box && field.kind == quelmar::FieldKind::SpellCode) {
            m_spellSlots.insert(box, &field);
            box->setAccessibleName(name);
            nameByHiddenLabel(box, name);
            // A screen reader meets the line the user types into by itself
            // too; it is the same slot.
            if (QLineEdit* line = box->lineEdit())
                line->setAccessibleName(name);
            describeSpellSlot(box);
            // A load sets the kept code, then the text; either may be all that changes.
            box->installEventFilter(this);
            connect(box, &QComboBox::editTextChanged, this, [this, box] { describeSpellSlot(box); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(control);
                   button && field.kind == quelmar::FieldKind::ItemStorage) {
            describe(button, name, fromCore(quelmar::allowedValuesText(field)));
            setItemStorageState(button, isItemStorageOn(button->text()));
        } else {
            describe(control, name, fromCore(quelmar::allowedValuesText(field, typingLimit(field.control))));
        }
    }
}

QString FieldAccessibility::spellSlotDescription(const quelmar::Field& field, const QString& text, int keptCode)
{
    QString description = fromCore(quelmar::allowedValuesText(field));
    const QString unknown = QString::fromUtf8(quelmar::kUnknownSpellText.data(),
                                              static_cast<qsizetype>(quelmar::kUnknownSpellText.size()));
    if (keptCode >= 0
        && (text == unknown || text == QString::fromStdString(quelmar::spellTextForCode(std::uint8_t(keptCode)))))
        description += tr(" Unknown: the file holds spell code %1, which has no entry in the list; "
                          "left as it is, saving keeps it.")
                           .arg(keptCode);
    return description;
}

void FieldAccessibility::describeSpellSlot(QComboBox* box)
{
    const quelmar::Field* field = m_spellSlots.value(box);
    if (!field)
        return;
    const std::optional<std::uint8_t> kept = FieldControls::loadedSpellCode(box);
    const QString description = spellSlotDescription(*field, box->currentText(), kept ? int(*kept) : -1);
    if (description == box->accessibleDescription())
        return;
    box->setAccessibleDescription(description);
    if (QLineEdit* line = box->lineEdit())
        line->setAccessibleDescription(description);
    box->setToolTip(fieldToolTip(box->accessibleName(), description));
}

bool FieldAccessibility::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == FieldControls::kLoadedSpellCode) {
        if (auto* box = qobject_cast<QComboBox*>(watched))
            describeSpellSlot(box);
    }
    return QObject::eventFilter(watched, event);
}

void setItemStorageState(QAbstractButton* button, bool on)
{
    button->setText(on ? itemStorageOnCaption() : itemStorageOffCaption());
    // A toggle: screen readers hear the state as pressed or not, from the
    // check state; the name is the caption without its padding and state.
    button->setChecked(on);
    button->setAccessibleName(fromCore(itemStorageField().spokenName));
}
