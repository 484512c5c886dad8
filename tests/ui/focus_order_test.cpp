// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The order in which Tab and Shift+Tab visit the controls of each page.
#include "editor_test_support.h"

#include "ui/editor/tab_strip.h"

using namespace editor_test;

namespace {

QStringList characterOneOrder()
{
    QStringList order{"chkExp_0", "txtLevel_0", "txtHPL_0", "txtHPR_0", "txtMPL_0",
                      "txtMPR_0", "txtPow_0",   "txtMag_0", "txtSpe_0", "txtGuard_0"};
    for (int slot = 15; slot >= 0; --slot)
        order << QStringLiteral("cboMagic1_%1").arg(slot);
    order << "HScroll1_0";
    return order;
}

QStringList characterTwoOrder()
{
    QStringList order{"HScroll1_1", "txtGuard_1", "txtSpe_1", "txtMag_1", "txtPow_1", "txtMPR_1",
                      "txtMPL_1",   "txtHPR_1",   "txtHPL_1", "txtLevel_1", "chkExp_1"};
    for (int slot = 15; slot >= 0; --slot)
        order << QStringLiteral("cboMagic2_%1").arg(slot);
    return order;
}

QStringList battleOrder()
{
    return {"txtHP_0", "txtHP_1", "txtHP_2", "chkKill_0", "chkKill_1", "chkKill_2", "txtGP", "Command1"};
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class FocusOrderTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    // Walks the page of the chosen tab with real Tab key presses, from the
    // tab strip round to the tab strip again.
    void tabVisitsThePageInOrder_data()
    {
        QTest::addColumn<int>("chosenTab"); // 0: no tab chosen since start
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("at start") << 0 << false << characterOneOrder();
        QTest::newRow("Character 1") << 1 << false << characterOneOrder();
        QTest::newRow("Character 2") << 2 << false << characterTwoOrder();
        QTest::newRow("Battle") << 3 << false << battleOrder();
        QTest::newRow("at start, Shift+Tab") << 0 << true << reversed(characterOneOrder());
        QTest::newRow("Character 2, Shift+Tab") << 2 << true << reversed(characterTwoOrder());
        QTest::newRow("Battle, Shift+Tab") << 3 << true << reversed(battleOrder());
    }

    void tabVisitsThePageInOrder()
    {
        QFETCH(int, chosenTab);
        QFETCH(bool, backward);
        QFETCH(QStringList, expected);
        TabStrip* strip = m_window->tabStrip();
        if (chosenTab > 0)
            strip->setSelectedTab(chosenTab);
        strip->setFocus();
        QCOMPARE(QApplication::focusWidget(), strip);

        QStringList visited;
        for (qsizetype step = 0; step <= expected.size(); ++step) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (backward)
                QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(focused, Qt::Key_Tab);
            if (QApplication::focusWidget() == strip)
                break;
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
        QCOMPARE(QApplication::focusWidget(), strip);
    }

    // The window's focus chain itself runs over all pages in one sequence.
    void focusChainRunsOverAllPages()
    {
        QStringList chain;
        QWidget* strip = m_window->tabStrip();
        for (QWidget* w = strip->nextInFocusChain(); w != strip; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(m_window.get()))
                chain << w->objectName();
        }
        QCOMPARE(chain, characterOneOrder() + characterTwoOrder() + battleOrder());
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(FocusOrderTest)
#include "focus_order_test.moc"
