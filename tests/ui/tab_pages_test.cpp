// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Choosing a tab puts the other pages away; the page keys turn the pages
// from any control.
#include "editor_test_support.h"

#include "ui/editor/container_pane.h"
#include "ui/editor/reversible_scroll_bar.h"
#include "ui/editor/tab_strip.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

using namespace editor_test;

class TabPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    void clickingATabShowsItsPage_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::newRow("Character 1") << QList<int>{1};
        QTest::newRow("Character 2") << QList<int>{2};
        QTest::newRow("Battle") << QList<int>{3};
        QTest::newRow("Battle, then Character 1") << QList<int>{3, 1};
        QTest::newRow("Character 2 twice") << QList<int>{2, 2};
    }

    void clickingATabShowsItsPage()
    {
        QFETCH(QList<int>, clicks);
        TabStrip* strip = m_window->tabStrip();
        QSignalSpy clicked(strip, &TabStrip::clicked);
        for (int tab : clicks)
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab - 1).center());
        QCOMPARE(clicked.count(), clicks.size());
        QCOMPARE(strip->selectedTab(), clicks.last());
        verifyOnlyPageShown(clicks.last() - 1);
        // The mouse leaves the keyboard focus on the strip, ready for Ctrl+Tab.
        QCOMPARE(QApplication::focusWidget(), strip);
    }

    // Ctrl+Tab and Ctrl+Page Down turn to the next page, Ctrl+Shift+Tab and
    // Ctrl+Page Up to the previous one, from whichever control has the focus;
    // other keys leave the page alone. A key that reaches the strip is
    // reported to its owner; the page keys are the window's and never do.
    void pageKeys_data()
    {
        QTest::addColumn<QString>("focused"); // empty: the tab strip
        QTest::addColumn<int>("startTab");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expectedTab");
        QTest::addColumn<int>("reportedCode"); // -1: the strip hears nothing of the key
        QTest::addColumn<int>("reportedShiftState");
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        const Qt::KeyboardModifiers ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
        const int tab = Qt::Key_Tab;
        const int backtab = Qt::Key_Backtab;
        QTest::newRow("Ctrl+Tab on 1") << "" << 1 << tab << ctrl << 2 << -1 << 0;
        QTest::newRow("Ctrl+Tab on 2") << "" << 2 << tab << ctrl << 3 << -1 << 0;
        QTest::newRow("Ctrl+Tab on 3 wraps") << "" << 3 << tab << ctrl << 1 << -1 << 0;
        QTest::newRow("Ctrl+Shift+Tab on 2 goes back") << "" << 2 << backtab << ctrlShift << 1 << -1 << 0;
        QTest::newRow("Ctrl+Shift+Tab on 1 wraps") << "" << 1 << backtab << ctrlShift << 3 << -1 << 0;
        QTest::newRow("Ctrl+Page Down on 1") << "" << 1 << int(Qt::Key_PageDown) << ctrl << 2 << -1 << 0;
        QTest::newRow("Ctrl+Page Up on 1 wraps") << "" << 1 << int(Qt::Key_PageUp) << ctrl << 3 << -1 << 0;
        QTest::newRow("Ctrl+Alt+Tab") << "" << 2 << tab << (Qt::ControlModifier | Qt::AltModifier) << 2 << 9 << 6;
        QTest::newRow("Alt+Tab") << "" << 1 << tab << Qt::KeyboardModifiers(Qt::AltModifier) << 1 << 9 << 4;
        QTest::newRow("Tab alone") << "" << 2 << tab << Qt::KeyboardModifiers() << 2 << 9 << 0;
        QTest::newRow("Ctrl+E") << "" << 1 << int(Qt::Key_E) << ctrl << 1 << 69 << 2;
        QTest::newRow("Ctrl+Tab from a text box") << "txtHPL_0" << 1 << tab << ctrl << 2 << -1 << 0;
        QTest::newRow("Ctrl+Shift+Tab from a text box") << "txtLevel_1" << 2 << backtab << ctrlShift << 1 << -1 << 0;
        QTest::newRow("Ctrl+Tab from a spell slot") << "cboMagic2_9" << 2 << tab << ctrl << 3 << -1 << 0;
        QTest::newRow("Ctrl+Page Up from a spell slot") << "cboMagic1_4" << 1 << int(Qt::Key_PageUp) << ctrl << 3
                                                        << -1 << 0;
        QTest::newRow("Ctrl+Page Down from the scroll bar") << "HScroll1_1" << 2 << int(Qt::Key_PageDown) << ctrl
                                                            << 3 << -1 << 0;
        QTest::newRow("Ctrl+Tab from a check box") << "chkExp_0" << 1 << tab << ctrl << 2 << -1 << 0;
        QTest::newRow("Ctrl+Shift+Tab from the gold") << "txtGP" << 3 << backtab << ctrlShift << 2 << -1 << 0;
        QTest::newRow("Ctrl+Tab from the item-storage switch") << "Command1" << 3 << tab << ctrl << 1 << -1 << 0;
    }

    void pageKeys()
    {
        QFETCH(QString, focused);
        QFETCH(int, startTab);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expectedTab);
        QFETCH(int, reportedCode);
        QFETCH(int, reportedShiftState);
        TabStrip* strip = m_window->tabStrip();
        strip->setSelectedTab(startTab);
        QWidget* start = focused.isEmpty() ? strip : control(m_window.get(), focused);
        QVERIFY(start);
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        auto* spellBox = qobject_cast<QComboBox*>(start);
        if (spellBox)
            spellBox->setCurrentIndex(10);
        auto* bar = qobject_cast<ReversibleScrollBar*>(start);
        const int scrolled = bar ? bar->scrollValue() : 0;
        QSignalSpy keyDown(strip, &TabStrip::keyDown);

        QTest::keyClick(start, Qt::Key(key), modifiers);

        QCOMPARE(strip->selectedTab(), expectedTab);
        verifyOnlyPageShown(expectedTab - 1);
        // The key turned the page and did nothing else.
        if (spellBox)
            QCOMPARE(spellBox->currentIndex(), 10);
        if (bar)
            QCOMPARE(bar->scrollValue(), scrolled);
        if (expectedTab != startTab) {
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now == strip || pageOf(now) == expectedTab - 1);
        }
        // Modifier keys go down first and have notifications of their own;
        // the last one is the key itself if it got to the strip, else Ctrl.
        if (start != strip)
            return;
        QVERIFY(!keyDown.isEmpty());
        QCOMPARE(keyDown.last().at(0).toInt(), reportedCode >= 0 ? reportedCode : 17);
        if (reportedCode >= 0)
            QCOMPARE(keyDown.last().at(1).toInt(), reportedShiftState);
    }

    void arrowKeysChooseTabsToo()
    {
        TabStrip* strip = m_window->tabStrip();
        strip->setFocus();
        QTest::keyClick(strip, Qt::Key_Right);
        QCOMPARE(strip->selectedTab(), 2);
        verifyOnlyPageShown(1);
    }

    void selectingInCodeSwitchesPages()
    {
        TabStrip* strip = m_window->tabStrip();
        QSignalSpy clicked(strip, &TabStrip::clicked);
        strip->setSelectedTab(3);
        verifyOnlyPageShown(2);
        strip->setSelectedTab(3);
        verifyOnlyPageShown(2);
        QCOMPARE(clicked.count(), 2);
        strip->setSelectedTab(4);
        strip->setSelectedTab(0);
        QCOMPARE(strip->selectedTab(), 3);
        QCOMPARE(clicked.count(), 2);
    }

    // However the tab changes, the keyboard focus must not stay behind on a
    // page that was put away.
    void focusLeavesPutAwayPages_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("HP box, Battle chosen in code") << "txtHPL_0" << 3 << false;
        QTest::newRow("spell box, Character 2 chosen in code") << "cboMagic1_4" << 2 << false;
        QTest::newRow("gold, Character 1 clicked") << "txtGP" << 1 << true;
    }

    void focusLeavesPutAwayPages()
    {
        QFETCH(QString, focused);
        QFETCH(int, tab);
        QFETCH(bool, byMouse);
        TabStrip* strip = m_window->tabStrip();
        QWidget* start = control(m_window.get(), focused);
        strip->setSelectedTab(pageOf(start) + 1);
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);

        if (byMouse)
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab - 1).center());
        else
            strip->setSelectedTab(tab);

        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        QVERIFY(now->isEnabled());
        QVERIFY2(now == strip || pageOf(now) == tab - 1, qPrintable(now->objectName()));
    }

private:
    void verifyOnlyPageShown(int shown)
    {
        for (int index = 0; index < EditorWindow::kPageCount; ++index) {
            const ContainerPane* page = m_window->page(index);
            QCOMPARE(page->leftTwips(), index == shown ? 240 : -20000);
            QCOMPARE(page->isEnabled(), index == shown);
            // Put away and hidden, so that nothing of it shows through; never resized.
            QCOMPARE(page->isVisible(), index == shown);
            QCOMPARE(page->size(), QSize(257, 233));
            QCOMPARE(page->y(), 32);
        }
        const QWidget* client = m_window->centralWidget();
        QCOMPARE(pageOf(client->childAt(QPoint(150, 150))), shown);
    }

    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(TabPagesTest)
#include "tab_pages_test.moc"
