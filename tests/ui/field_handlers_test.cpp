// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Magic and speed are held to at most 255; the item-storage button switches
// between its two captions.
#include "editor_test_support.h"

#include "ui/editor/item_storage_caption.h"
#include "ui/editor/limited_line_edit.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace editor_test;

namespace {

// The magic and speed boxes for indexes 0 and 1; these are the only boxes that these tests expect
// to clamp to 255.
const QStringList kByteBoxes{"txtMag_0", "txtMag_1", "txtSpe_0", "txtSpe_1"};

// The two captions differ only in the padding and the final word. Comparisons are exact, spaces
// included, as onlyTheExactOnCaptionIsOn relies on.
const QString kOff = QStringLiteral("Max out Item Storage                                    OFF");
const QString kOn = QStringLiteral("Max out Item Storage                                     ON");

} // namespace

class FieldHandlersTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new, active window, so typed keys reach the focused box and no text or
    // caption carries over.
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    void typingAboveTheLargestByte_data()
    {
        QTest::addColumn<QString>("box");
        for (const QString& box : kByteBoxes)
            QTest::newRow(qPrintable(box)) << box;
    }

    // "3" and "30" are kept. The third key makes "300", which the box replaces with "255", so
    // textChanged fires for "3", "30", "300" and "255", four times in all. The cursor then sits
    // after the third character.
    void typingAboveTheLargestByte()
    {
        QFETCH(QString, box);
        auto* edit = control<LimitedLineEdit>(m_window.get(), box);
        edit->setFocus();
        QSignalSpy changed(edit, &QLineEdit::textChanged);
        QTest::keyClick(edit, Qt::Key_3);
        QCOMPARE(edit->text(), QStringLiteral("3"));
        QTest::keyClick(edit, Qt::Key_0);
        QCOMPARE(edit->text(), QStringLiteral("30"));
        QCOMPARE(changed.count(), 2);
        QTest::keyClick(edit, Qt::Key_0);
        QCOMPARE(edit->text(), QStringLiteral("255"));
        // "300" once, then "255" once: the replacement does not feed itself.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(edit->cursorPosition(), 3);

        // The other three boxes are untouched.
        for (const QString& other : kByteBoxes) {
            if (other != box)
                QCOMPARE(control<LimitedLineEdit>(m_window.get(), other)->text(), QString());
        }
    }

    void textsSetByTheProgram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Text that reads as a number above 255 becomes "255", including "1e3", "255.5", "  300",
        // "1e999" and "300,5". "2.55e2" (exactly 255), "-5", hexadecimal, "inf" and text mixed
        // with digits stay as set.
        QTest::newRow("255 stays") << "255" << "255";
        QTest::newRow("256") << "256" << "255";
        QTest::newRow("300") << "300" << "255";
        QTest::newRow("999") << "999" << "255";
        QTest::newRow("1e3") << "1e3" << "255";
        QTest::newRow("255.5") << "255.5" << "255";
        QTest::newRow("blanks before 300") << "  300" << "255";
        QTest::newRow("too large for a double") << "1e999" << "255";
        QTest::newRow("loaded word 65535") << "65535" << "255";
        QTest::newRow("2.55e2 is 255") << "2.55e2" << "2.55e2";
        QTest::newRow("-5") << "-5" << "-5";
        QTest::newRow("abc") << "abc" << "abc";
        QTest::newRow("25.") << "25." << "25.";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("12abc") << "12abc" << "12abc";
        QTest::newRow("not hexadecimal") << "0x1FF" << "0x1FF";
        QTest::newRow("not infinity") << "inf" << "inf";
        QTest::newRow("decimal comma") << "300,5" << "255";
        QTest::newRow("number after text") << "abc300" << "abc300";
    }

    void textsSetByTheProgram()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        for (const QString& box : kByteBoxes) {
            auto* edit = control<LimitedLineEdit>(m_window.get(), box);
            edit->setText(text);
            QCOMPARE(edit->text(), expected);
            // Each box is cleared again after its check, so the window ends the row as it began.
            edit->setText({});
        }
    }

    // Only magic and speed have the limit; the other boxes keep what is set.
    void otherBoxesHaveNoLimit_data()
    {
        QTest::addColumn<QString>("box");
        // These six boxes are LimitedLineEdit too, so the cast succeeds and the test shows that
        // the class alone does not impose the limit.
        for (const char* box : {"txtLevel_0", "txtPow_1", "txtHPL_0", "txtGuard_1", "txtHP_0", "txtGP"})
            QTest::newRow(box) << box;
    }

    void otherBoxesHaveNoLimit()
    {
        QFETCH(QString, box);
        auto* edit = control<LimitedLineEdit>(m_window.get(), box);
        edit->setText(QStringLiteral("300"));
        QCOMPARE(edit->text(), QStringLiteral("300"));
    }

    void itemStorageSwitch()
    {
        // The button starts off. Each mouse click, or Space while it has focus, switches both its
        // caption and itemStorageOn.
        auto* button = control<QPushButton>(m_window.get(), QStringLiteral("Command1"));
        QCOMPARE(button->text(), kOff);
        QVERIFY(!m_window->itemStorageOn());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), kOn);
        QVERIFY(m_window->itemStorageOn());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), kOff);
        QVERIFY(!m_window->itemStorageOn());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(button->text(), kOn);
    }

    // Only the exact on caption means on; a caption that is neither goes off
    // at the next press.
    void onlyTheExactOnCaptionIsOn_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("on");
        QTest::newRow("on caption") << kOn << true;
        QTest::newRow("off caption") << kOff << false;
        QTest::newRow("ON alone") << "ON" << false;
        // remove(20, 1) drops one character of padding, and replace turns "ON" into "on". Neither
        // result may count as on.
        QTest::newRow("one space short") << QString(kOn).remove(20, 1) << false;
        QTest::newRow("trailing space") << kOn + " " << false;
        QTest::newRow("lower case") << QString(kOn).replace("ON", "on") << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyTheExactOnCaptionIsOn()
    {
        QFETCH(QString, caption);
        QFETCH(bool, on);
        // The free function and the window must agree on the caption. A press turns kOff into kOn
        // and turns any other caption, kOn included, into kOff.
        QCOMPARE(isItemStorageOn(caption), on);
        auto* button = control<QPushButton>(m_window.get(), QStringLiteral("Command1"));
        button->setText(caption);
        QCOMPARE(m_window->itemStorageOn(), on);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), caption == kOff ? kOn : kOff);
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(FieldHandlersTest)
#include "field_handlers_test.moc"
