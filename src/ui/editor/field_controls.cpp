#include "field_controls.h"

#include "item_storage_caption.h"
#include "state/spell_list.h"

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
        box->setEditText(QString::fromUtf8(quelmar::kUnknownSpellText.data(),
                                           static_cast<qsizetype>(quelmar::kUnknownSpellText.size())));
    }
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
            control<QLineEdit>(window, *value.field)->setText(QString::number(value.value));
    }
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

} // namespace FieldControls
