// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Typing limits stop the user, never the program: a loaded value longer than
// its box's limit shows whole, and the user still can't make it longer.
#include "editor_test_support.h"

#include "ui/editor/limited_line_edit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolTip>

using namespace editor_test;

class TypingLimitTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    void typingStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("HP, fifth digit refused") << "txtHPL_0" << "12345" << "1234";
        QTest::newRow("HP, four digits") << "txtHPR_1" << "9999" << "9999";
        QTest::newRow("gold, eighth digit refused") << "txtGP" << "12345678" << "1234567";
        QTest::newRow("level, third digit refused") << "txtLevel_1" << "123" << "12";
        QTest::newRow("power, fourth digit refused") << "txtPow_0" << "1234" << "123";
        QTest::newRow("enemy HP") << "txtHP_2" << "654321" << "6543";
        QTest::newRow("any characters count") << "txtMPL_0" << "a b-c" << "a b-";
    }

    void typingStopsAtTheLimit()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto* edit = control<LimitedLineEdit>(m_window.get(), box);
        QVERIFY(edit);
        const int refused = static_cast<int>(typed.size() - expected.size());
        QSignalSpy rejected(edit, &QLineEdit::inputRejected);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), expected);
        QCOMPARE(rejected.count(), refused);
    }

    // A value set by the program is shown whole; typing can then only shorten it.
    void programTextIsKeptWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("HP 65535 in a four-digit box") << "txtHPL_0" << "65535";
        QTest::newRow("power 65535 in a three-digit box") << "txtPow_1" << "65535";
        QTest::newRow("gold below zero") << "txtGP" << "-2147483648";
        QTest::newRow("level 255 in a two-digit box") << "txtLevel_0" << "255";
    }

    void programTextIsKeptWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, loaded);
        auto* edit = control<LimitedLineEdit>(m_window.get(), box);
        edit->setText(loaded);
        QCOMPARE(edit->text(), loaded);

        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), loaded);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), loaded);

        // Deleting is always allowed, and typing is still refused above the limit.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        const QString shortened = loaded.chopped(1);
        QCOMPARE(edit->text(), shortened);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), shortened.size() < edit->typingLimit() ? shortened + "7" : shortened);

        // Replacing everything with something short is fine.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "42");
        QCOMPARE(edit->text(), QStringLiteral("42"));
    }

    void pasteMustFitWhole_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");
        for (const char* way : {"Ctrl+V", "Shift+Insert", "context menu", "drop"}) {
            QTest::addRow("%s, fits", way) << way << "12" << false << "34" << "1234";
            QTest::addRow("%s, one too many", way) << way << "12" << false << "345" << "12";
            QTest::addRow("%s, into an empty box", way) << way << "" << false << "65535" << "";
        }
        for (const char* way : {"Ctrl+V", "context menu"}) {
            QTest::addRow("%s, over the selection", way) << way << "9999" << true << "1234" << "1234";
            QTest::addRow("%s, over a long loaded text", way) << way << "65535" << false << "1" << "65535";
        }
    }

    void pasteMustFitWhole()
    {
        QFETCH(QString, way);
        QFETCH(QString, start);
        QFETCH(bool, selectAll);
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        auto* edit = control<LimitedLineEdit>(m_window.get(), QStringLiteral("txtHPR_0"));
        edit->setFocus();
        edit->setText(start);
        if (selectAll)
            edit->selectAll();
        QGuiApplication::clipboard()->setText(clip);

        if (way == "Ctrl+V") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (way == "Shift+Insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == "context menu") {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(edit, &event);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith(QLatin1String("&Paste")))
                    paste = action;
            }
            QVERIFY2(paste, "the context menu has a Paste entry");
            paste->trigger();
            menu->close();
        } else {
            auto* data = new QMimeData;
            data->setText(clip);
            const QPointF at(edit->width() - 3, edit->height() / 2);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            delete data;
        }
        QCOMPARE(edit->text(), expected);
    }

    void refusedKeysAreRemembered_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor"); // where typing starts; -1 at the end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typedText"); // what the box says was typed; empty when nothing was cut
        QTest::newRow("level 150") << "txtLevel_0" << "" << -1 << "150" << "15" << "150";
        QTest::newRow("MP 70000") << "txtMPL_1" << "" << -1 << "70000" << "7000" << "70000";
        QTest::newRow("two keys refused") << "txtLevel_1" << "" << -1 << "1234" << "12" << "1234";
        QTest::newRow("refused at the front") << "txtLevel_0" << "15" << 0 << "9" << "15" << "915";
        QTest::newRow("refused in the middle, in order") << "txtPow_0" << "123" << 1 << "ab" << "123" << "1ab23";
        QTest::newRow("nothing refused") << "txtGP" << "" << -1 << "1234567" << "1234567" << "";
    }

    // A refused key beeps and shows the box's tooltip, which says what it
    // takes, and the box remembers what was typed until its text changes.
    void refusedKeysAreRemembered()
    {
        QFETCH(QString, box);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, typedText);
        QToolTip::hideText();
        auto* edit = control<LimitedLineEdit>(m_window.get(), box);
        edit->setText(start);
        edit->setCursorPosition(cursor < 0 ? int(start.size()) : cursor);
        const QColor plain = edit->palette().color(QPalette::Base);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->wasCut(), !typedText.isEmpty());
        // Marked for as long as it holds the cut number.
        QCOMPARE(edit->palette().color(QPalette::Base) != plain, !typedText.isEmpty());
        if (typedText.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        QCOMPARE(edit->typedText(), typedText);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), edit->toolTip());
        QVERIFY2(edit->toolTip().contains(QLatin1String("Takes up to")), qPrintable(edit->toolTip()));

        // Any change of the text ends it: what is shown now is what was meant.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!edit->wasCut());
        QCOMPARE(edit->typedText(), edit->text());
        QCOMPARE(edit->palette().color(QPalette::Base), plain);
    }

    // Spell boxes are free-text boxes over a fixed list.
    void spellBoxesTakeAnyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("not in the list") << "Zap!";
        QTest::newRow("the start of an entry") << "1";
        QTest::newRow("a code without an entry") << "99";
        QTest::newRow("long text") << "1234567890 spell name";
    }

    void spellBoxesTakeAnyText()
    {
        QFETCH(QString, typed);
        auto* box = control<QComboBox>(m_window.get(), QStringLiteral("cboMagic2_7"));
        box->setFocus();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->currentText(), typed);
        // Enter keeps the text but must not grow the list.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(box->count(), 38);
    }

    void spellBoxCanBeEmptied()
    {
        auto* box = control<QComboBox>(m_window.get(), QStringLiteral("cboMagic1_0"));
        box->setCurrentIndex(5);
        QCOMPARE(box->currentText(), QStringLiteral("6-Laser 2"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(box->count(), 38);
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(TypingLimitTest)
#include "typing_limit_test.moc"
