// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Choosing a tab puts the other pages away; Ctrl+Tab steps to the next tab.
#include "editor_test_support.h"

#include "ui/editor/container_pane.h"
#include "ui/editor/tab_strip.h"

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

    void ctrlTabStepsToTheNextTab_data()
    {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expectedTab");
        QTest::addColumn<int>("expectedShiftState");
        QTest::newRow("Ctrl+Tab on 1") << 1 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << 2;
        QTest::newRow("Ctrl+Tab on 2") << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 3 << 2;
        QTest::newRow("Ctrl+Tab on 3 wraps") << 3 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 2;
        QTest::newRow("Ctrl+Shift+Tab") << 2 << int(Qt::Key_Backtab)
                                        << (Qt::ControlModifier | Qt::ShiftModifier) << 2 << 3;
        QTest::newRow("Ctrl+Alt+Tab") << 2 << int(Qt::Key_Tab) << (Qt::ControlModifier | Qt::AltModifier) << 2 << 6;
        QTest::newRow("Alt+Tab") << 1 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::AltModifier) << 1 << 4;
        QTest::newRow("Tab alone") << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << 2 << 0;
        QTest::newRow("Ctrl+Q") << 1 << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 2;
    }

    void ctrlTabStepsToTheNextTab()
    {
        QFETCH(int, startTab);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expectedTab);
        QFETCH(int, expectedShiftState);
        TabStrip* strip = m_window->tabStrip();
        strip->setSelectedTab(startTab);
        strip->setFocus();
        QSignalSpy keyDown(strip, &TabStrip::keyDown);
        QTest::keyClick(strip, Qt::Key(key), modifiers);
        // Modifier keys go down first and have notifications of their own;
        // the last one is the key itself.
        QVERIFY(!keyDown.isEmpty());
        QCOMPARE(keyDown.last().at(0).toInt(), key == Qt::Key_Q ? 81 : 9);
        QCOMPARE(keyDown.last().at(1).toInt(), expectedShiftState);
        QCOMPARE(strip->selectedTab(), expectedTab);
        verifyOnlyPageShown(expectedTab - 1);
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
            // Pages are moved, never hidden or resized.
            QVERIFY(page->isVisible());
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
