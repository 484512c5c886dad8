// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader is told about the editor: every field control named
// and described from the core's field table (the tooltips say the same), the
// labels tied to their boxes, the item-storage switch a toggle with its
// state, an "Unknown" spell slot's stored code, and nothing at all of the
// pages that are covered or put away.
#include "file_test_support.h"

#include "state/game/field_description.h"
#include "state/game/spell_list.h"
#include "ui/editor/container_pane.h"
#include "ui/editor/tab_strip.h"
#include "ui/editor/typing_limits.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace editor_test;
using namespace file_test;

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

// The text a tooltip shows, line by line.
QString shownText(const QString& toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// The object names of the widgets a screen reader reaches by walking the
// window's tree, down through everything that reports itself visible.
void collectShown(QAccessibleInterface* iface, QSet<QString>* names)
{
    if (iface->state().invisible)
        return;
    if (iface->object())
        names->insert(iface->object()->objectName());
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* child = iface->child(i))
            collectShown(child, names);
    }
}

// The field controls on page 0, 1 (the characters) or 2 (the battle).
QStringList fieldControlsOnPage(int page)
{
    QStringList names;
    const std::string prefix = page < 2 ? "char" + std::to_string(page + 1) + "." : std::string();
    for (const quelmar::Field& field : quelmar::fieldTable()) {
        const bool onCharacterPage = field.name.starts_with("char");
        if (page < 2 ? field.name.starts_with(prefix) : !onCharacterPage)
            names << fromCore(field.objectName());
    }
    return names;
}

// The first spell slot of the sample that shows "Unknown", and its code.
std::pair<QString, int> unknownSlotOfSample()
{
    for (const quelmar::fixture::SampleValue& value : quelmar::fixture::sampleValues()) {
        const quelmar::Field* field = quelmar::findFieldByName(value.name);
        if (field->kind == quelmar::FieldKind::SpellCode
            && !quelmar::spellIndexForCode(static_cast<std::uint8_t>(value.value)))
            return {fromCore(field->objectName()), static_cast<int>(value.value)};
    }
    qFatal("the sample has no Unknown spell slot");
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    // One table, the core's: each control says what it is and what it takes,
    // and its tooltip shows both.
    void everyFieldControlIsNamedFromTheFieldTable()
    {
        for (const quelmar::Field& field : quelmar::fieldTable()) {
            const QString objectName = fromCore(field.objectName());
            QWidget* widget = control(m_window.get(), objectName);
            QVERIFY2(widget, qPrintable(objectName));
            QAccessibleInterface* iface = accessible(widget);
            const QString name = fromCore(field.spokenName);
            // What the box takes as typed, and what the file holds.
            const QString description = fromCore(quelmar::allowedValuesText(field, typingLimit(field.control)));
            QCOMPARE(iface->text(QAccessible::Name), name);
            QCOMPARE(iface->text(QAccessible::Description), description);
            QCOMPARE(shownText(widget->toolTip()), name + QLatin1Char('\n') + description);
        }
    }

    // Qt names a combo box after its current text, so a spell slot with a
    // spell in it is told apart by the label that names it.
    void spellSlotsAreNamedByALabelAlsoWhenFilled()
    {
        for (const quelmar::Field& field : quelmar::fieldTable()) {
            if (field.kind != quelmar::FieldKind::SpellCode)
                continue;
            auto* box = control<QComboBox>(m_window.get(), fromCore(field.objectName()));
            box->setCurrentIndex(field.index);
            QCOMPARE(accessible(box)->text(QAccessible::Value), box->currentText());
            QStringList labels;
            for (const auto& relation : accessible(box)->relations(QAccessible::Label))
                labels << relation.first->text(QAccessible::Name);
            QCOMPARE(labels, QStringList{fromCore(field.spokenName)});
        }
    }

    void labelsNameTheirBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("Level, Character 1") << "lblEditor_0" << "txtLevel_0";
        QTest::newRow("HP, Character 1: the left box") << "lblEditor_1" << "txtHPL_0";
        QTest::newRow("MP, Character 2: the left box") << "lblEditor_11" << "txtMPL_1";
        QTest::newRow("Guard, Character 2") << "lblEditor_7" << "txtGuard_1";
        QTest::newRow("Speed, Character 1") << "lblEditor_5" << "txtSpe_0";
        QTest::newRow("Enemy #3 HP") << "lblEditor_16" << "txtHP_2";
        QTest::newRow("Gold Pieces") << "lblEditor_17" << "txtGP";
    }

    void labelsNameTheirBoxes()
    {
        QFETCH(QString, label);
        QFETCH(QString, box);
        auto* shownLabel = control<QLabel>(m_window.get(), label);
        QWidget* shownBox = control(m_window.get(), box);
        QCOMPARE(shownLabel->buddy(), shownBox);
        bool labelled = false;
        for (const auto& relation : accessible(shownBox)->relations(QAccessible::Label))
            labelled = labelled || relation.first->object() == shownLabel;
        QVERIFY(labelled);
    }

    // The switch's caption pads its state to the right-hand end; a screen
    // reader gets a toggle by its name, pressed or not, following each press
    // of the mouse or the space bar.
    void itemStorageSwitchIsAToggle()
    {
        auto* button = control<QPushButton>(m_window.get(), QStringLiteral("Command1"));
        m_window->tabStrip()->setSelectedTab(3);
        QAccessibleInterface* iface = accessible(button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Max out Item Storage"));
        // Not a plain button: Qt reports a checkable button as a check box,
        // which AT-SPI passes on as a check box, checked or not (it has no
        // role of its own for a toggle button).
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_window->itemStorageOn());
        QVERIFY(iface->state().checked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(!m_window->itemStorageOn());
        QVERIFY(!iface->state().checked);
        QVERIFY(button->text().contains(QStringLiteral("     OFF")));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Max out Item Storage"));
    }

    // The line a user types into inside a spell slot is reached on its own
    // too; it carries the slot's name and description.
    void spellSlotLinesCarryTheSlotsName()
    {
        for (const quelmar::Field& field : quelmar::fieldTable()) {
            if (field.kind != quelmar::FieldKind::SpellCode)
                continue;
            auto* box = control<QComboBox>(m_window.get(), fromCore(field.objectName()));
            QAccessibleInterface* line = accessible(box->lineEdit());
            QCOMPARE(line->text(QAccessible::Name), fromCore(field.spokenName));
            QCOMPARE(line->text(QAccessible::Description), fromCore(quelmar::allowedValuesText(field)));
        }
    }

    // A slot showing "199-Unknown" tells the code the file holds, for as
    // long as it shows that code, or "Unknown" with the code kept for the save.
    void unknownSlotTellsItsStoredCode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(path));
        const auto [slotName, code] = unknownSlotOfSample();
        auto* slot = control<QComboBox>(m_window.get(), slotName);
        const QString plain = slot->toolTip();
        QVERIFY(!plain.contains(QStringLiteral("spell code %1,").arg(code)));

        QVERIFY(m_window->openFile(path));
        QCOMPARE(slot->currentText(), QStringLiteral("%1-Unknown").arg(code));
        const QString note = QStringLiteral("the file holds spell code %1, which has no entry").arg(code);
        QVERIFY2(slot->toolTip().contains(note), qPrintable(slot->toolTip()));
        QVERIFY(accessible(slot)->text(QAccessible::Description).contains(note));

        // A chosen spell has no stored code to tell; typing Unknown back
        // brings the kept code back, as the save would.
        slot->setCurrentIndex(3);
        QCOMPARE(slot->toolTip(), plain);
        QCOMPARE(accessible(slot)->text(QAccessible::Description),
                 fromCore(quelmar::allowedValuesText(*fieldShownBy(slotName))));
        slot->setEditText(QStringLiteral("Unknown"));
        QVERIFY(slot->toolTip().contains(note));

        // A file with another unknown code in the same slot: the code shown
        // and the code told change.
        const int otherCode = code == 200 ? 201 : 200;
        std::vector<std::uint8_t> bytes = quelmar::fixture::readBytes(local(path));
        bytes.at(static_cast<std::size_t>(fieldShownBy(slotName)->offset())) = static_cast<std::uint8_t>(otherCode);
        quelmar::fixture::writeBytes(local(path), bytes);
        QVERIFY(m_window->openFile(path));
        QVERIFY2(slot->toolTip().contains(QStringLiteral("spell code %1,").arg(otherCode)), qPrintable(slot->toolTip()));
        QCOMPARE(slot->currentText(), QStringLiteral("%1-Unknown").arg(otherCode));
    }

    // Only the page in front is reported: before any tab is chosen the pages
    // behind the first, afterwards the pages put away, are invisible to a
    // screen reader and have no controls it could reach.
    void onlyThePageInFrontIsReported_data()
    {
        QTest::addColumn<int>("chosenTab"); // 0: none chosen since start
        QTest::newRow("at start") << 0;
        QTest::newRow("Character 1") << 1;
        QTest::newRow("Character 2") << 2;
        QTest::newRow("Battle") << 3;
        QTest::newRow("Battle, then Character 2") << -2;
    }

    void onlyThePageInFrontIsReported()
    {
        QFETCH(int, chosenTab);
        if (chosenTab < 0) {
            m_window->tabStrip()->setSelectedTab(3);
            chosenTab = -chosenTab;
        }
        if (chosenTab > 0)
            m_window->tabStrip()->setSelectedTab(chosenTab);
        const int front = chosenTab > 0 ? chosenTab - 1 : 0;

        QSet<QString> shown;
        collectShown(accessible(m_window.get()), &shown);
        for (int page = 0; page < EditorWindow::kPageCount; ++page) {
            QCOMPARE(accessible(m_window->page(page))->state().invisible, page != front);
            QCOMPARE(accessible(m_window->page(page))->childCount() > 0, page == front);
            for (const QString& name : fieldControlsOnPage(page))
                QVERIFY2(shown.contains(name) == (page == front), qPrintable(name));
        }
        QVERIFY(shown.contains(QStringLiteral("tbsOptions")));
        QCOMPARE(accessible(m_window->page(front))->text(QAccessible::Name),
                 m_window->tabStrip()->tabText(front));
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
