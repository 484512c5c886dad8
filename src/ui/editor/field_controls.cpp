// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "field_controls.h"

#include "field_accessibility.h"
#include "item_storage_caption.h"
#include "limited_line_edit.h"
#include "state/game/spell_list.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace FieldControls {

namespace {

template <typename Control>
Control* control(const QWidget* window, const quelmar::Field& field)
{
    auto* found = window->findChild<Control*>(QString::fromStdString(field.objectName()));
    Q_ASSERT_X(found, "FieldControls", field.objectName().c_str());
    return found;
}

void showSpell(QComboBox* box, std::uint8_t code)
{
    box->setProperty(kLoadedSpellCode, code);
    if (const std::optional<int> index = quelmar::spellIndexForCode(code)) {
        box->setCurrentIndex(*index);
        // A typed text can differ from the entry while the index stays the same.
        box->setEditText(box->itemText(*index));
    } else {
        box->setCurrentIndex(-1);
        // "199-Unknown": the code shows, and the text alone reads back as it.
        box->setEditText(QString::fromStdString(quelmar::spellTextForCode(code)));
    }
}

// A text the program puts into a number box is what it shows, whole: no
// longer one that a refused key cut.
void showText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    if (auto* limited = qobject_cast<LimitedLineEdit*>(box))
        limited->forgetRefusedKeys();
}

// The check boxes of the constants a save writes on request: the
// experience of each character and the kill marker of each enemy.
QList<QCheckBox*> requestBoxes(const QWidget* window)
{
    QList<QCheckBox*> boxes;
    for (const quelmar::Field& field : quelmar::fieldTable()) {
        if (field.kind == quelmar::FieldKind::Experience || field.kind == quelmar::FieldKind::KillMarker)
            boxes << control<QCheckBox>(window, field);
    }
    return boxes;
}

bool isTicked(const QWidget* window, const std::string& objectName)
{
    const auto* box = window->findChild<QCheckBox*>(QString::fromStdString(objectName));
    return box && box->checkState() == Qt::Checked;
}

} // namespace

std::optional<std::uint8_t> loadedSpellCode(const QComboBox* box)
{
    // The code is kept on the combo box itself.
    const QVariant kept = box->property(kLoadedSpellCode);
    if (!kept.isValid())
        return std::nullopt;
    return static_cast<std::uint8_t>(kept.toUInt());
}

void showValues(QWidget* window, const quelmar::StateValues& values)
{
    for (const quelmar::FieldValue& value : values.fields) {
        if (value.field->kind == quelmar::FieldKind::SpellCode)
            showSpell(control<QComboBox>(window, *value.field), static_cast<std::uint8_t>(value.value));
        else
            showText(control<QLineEdit>(window, *value.field), QString::number(value.value));
    }
}

void showRequest(QWidget* window, const quelmar::SaveRequest& request)
{
    for (const quelmar::FieldEdit& edit : request.edits) {
        const QString text = QString::fromStdString(edit.text);
        if (edit.field->kind == quelmar::FieldKind::SpellCode) {
            auto* box = control<QComboBox>(window, *edit.field);
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
            box->setEditText(text);
        } else if (edit.field->access == quelmar::FieldAccess::ReadWrite) {
            showText(control<QLineEdit>(window, *edit.field), text);
        }
    }
    for (int character = 0; character < quelmar::kCharacterCount; ++character)
        control<QCheckBox>(window, *quelmar::findFieldByControl("chkExp", character))
            ->setChecked(request.maxExperience[static_cast<std::size_t>(character)]);
    for (int enemy = 0; enemy < quelmar::kEnemyCount; ++enemy)
        control<QCheckBox>(window, *quelmar::findFieldByControl("chkKill", enemy))
            ->setChecked(request.killEnemy[static_cast<std::size_t>(enemy)]);
    if (auto* itemSwitch = window->findChild<QAbstractButton*>(QStringLiteral("Command1")))
        setItemStorageState(itemSwitch, request.fillItemStorage);
}

quelmar::SaveRequest collectSaveRequest(const QWidget* window)
{
    quelmar::SaveRequest request;
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        quelmar::FieldEdit edit{field, {}, std::nullopt};
        if (field->kind == quelmar::FieldKind::SpellCode) {
            const auto* box = control<QComboBox>(window, *field);
            edit.text = box->currentText().toStdString();
            edit.keptSpellCode = loadedSpellCode(box);
        } else {
            edit.text = control<QLineEdit>(window, *field)->text().toStdString();
        }
        request.edits.push_back(std::move(edit));
    }
    for (int character = 0; character < quelmar::kCharacterCount; ++character)
        request.maxExperience[static_cast<std::size_t>(character)] =
            isTicked(window, quelmar::findFieldByControl("chkExp", character)->objectName());
    for (int enemy = 0; enemy < quelmar::kEnemyCount; ++enemy)
        request.killEnemy[static_cast<std::size_t>(enemy)] =
            isTicked(window, quelmar::findFieldByControl("chkKill", enemy)->objectName());
    // The switch's state is its caption: only the "ON" caption fills the storage.
    const auto* itemSwitch = window->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    request.fillItemStorage = itemSwitch && isItemStorageOn(itemSwitch->text());
    return request;
}

void watchEdits(QWidget* window, QObject* context, const std::function<void()>& onEdit)
{
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        if (field->kind == quelmar::FieldKind::SpellCode)
            QObject::connect(control<QComboBox>(window, *field), &QComboBox::editTextChanged, context, onEdit);
        else
            QObject::connect(control<QLineEdit>(window, *field), &QLineEdit::textChanged, context, onEdit);
    }
    for (QCheckBox* box : requestBoxes(window))
        QObject::connect(box, &QCheckBox::stateChanged, context, onEdit);
}

void resetRequests(QWidget* window)
{
    for (QCheckBox* box : requestBoxes(window))
        box->setChecked(false);
    if (auto* itemSwitch = window->findChild<QAbstractButton*>(QStringLiteral("Command1")))
        setItemStorageState(itemSwitch, false);
}

} // namespace FieldControls
