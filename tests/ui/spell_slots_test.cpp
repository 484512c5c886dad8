// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// All thirty-two spell slots list one shared spell list. Sharing must not
// let one slot change what the others show: no slot can add, rename or
// remove an entry, and choosing or typing in one slot leaves the others.
#include "editor_test_support.h"

#include "state/game/spell_list.h"
#include "ui/editor/character_page.h"
#include "ui/editor/spell_pane.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

using namespace editor_test;

namespace {

QList<QComboBox*> allSlots(const EditorWindow* window)
{
    QList<QComboBox*> boxes;
    for (int character = 0; character < 2; ++character) {
        for (int slot = 0; slot < SpellPane::kSlotCount; ++slot)
            boxes << window->characterPage(character)->spellPane()->slotBox(slot);
    }
    return boxes;
}

QString entryText(int index)
{
    const std::string_view text = quelmar::spellList()[static_cast<std::size_t>(index)].text;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

using SlotChange = std::function<void(QComboBox*)>;

} // namespace

Q_DECLARE_METATYPE(SlotChange)

class SpellSlotsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    void everySlotListsTheSpellListWithoutCompleting()
    {
        const QList<QComboBox*> boxes = allSlots(m_window.get());
        QCOMPARE(boxes.size(), 32);
        for (QComboBox* box : boxes) {
            QCOMPARE(box->model(), boxes.first()->model());
            QCOMPARE(box->count(), quelmar::kSpellEntryCount);
            QCOMPARE(box->itemText(0), entryText(0));
            QCOMPARE(box->itemText(quelmar::kSpellEntryCount - 1), entryText(quelmar::kSpellEntryCount - 1));
            QVERIFY(box->isEditable());
            QCOMPARE(box->completer(), nullptr);
            QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        }
    }

    void noSlotChangesTheList_data()
    {
        QTest::addColumn<SlotChange>("change");
        QTest::newRow("addItem") << SlotChange([](QComboBox* box) { box->addItem(QStringLiteral("99-Zap")); });
        QTest::newRow("insertItem at the top")
            << SlotChange([](QComboBox* box) { box->insertItem(0, QStringLiteral("0-Nothing")); });
        QTest::newRow("insertSeparator") << SlotChange([](QComboBox* box) { box->insertSeparator(3); });
        QTest::newRow("removeItem") << SlotChange([](QComboBox* box) { box->removeItem(0); });
        QTest::newRow("setItemText")
            << SlotChange([](QComboBox* box) { box->setItemText(7, QStringLiteral("12-Renamed")); });
        QTest::newRow("clear") << SlotChange([](QComboBox* box) { box->clear(); });
        QTest::newRow("typed text and Enter") << SlotChange([](QComboBox* box) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("77-Typed"));
            QTest::keyClick(box, Qt::Key_Return);
        });
    }

    void noSlotChangesTheList()
    {
        QFETCH(SlotChange, change);
        const QList<QComboBox*> boxes = allSlots(m_window.get());
        QComboBox* other = boxes.at(20);
        other->setCurrentIndex(5);

        change(boxes.at(3));

        for (QComboBox* box : boxes) {
            QCOMPARE(box->count(), quelmar::kSpellEntryCount);
            for (int i = 0; i < box->count(); ++i)
                QCOMPARE(box->itemText(i), entryText(i));
        }
        QCOMPARE(other->currentIndex(), 5);
        QCOMPARE(other->currentText(), entryText(5));
    }

    // Each slot keeps its own choice and its own typing.
    void slotsChooseApart()
    {
        const QList<QComboBox*> boxes = allSlots(m_window.get());
        boxes.at(0)->setCurrentIndex(7);
        boxes.at(1)->setEditText(QStringLiteral("Zap"));
        QCOMPARE(boxes.at(0)->currentText(), QStringLiteral("12-F Bird"));
        QCOMPARE(boxes.at(1)->currentText(), QStringLiteral("Zap"));
        for (qsizetype i = 2; i < boxes.size(); ++i) {
            QCOMPARE(boxes.at(i)->currentIndex(), -1);
            QCOMPARE(boxes.at(i)->currentText(), QString());
        }
    }

    // The drop-down list is built only when first opened; it must then list
    // the spells and choose one like any combo box.
    void dropDownChoosesASpell()
    {
        QComboBox* box = allSlots(m_window.get()).at(9);
        box->setFocus();
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), quelmar::kSpellEntryCount);
        list->setCurrentIndex(list->model()->index(16, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("24-Heal 1"));
        QCOMPARE(box->lineEdit()->text(), QStringLiteral("24-Heal 1"));
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(SpellSlotsTest)
#include "spell_slots_test.moc"
