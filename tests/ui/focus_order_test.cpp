// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The order in which Tab and Shift+Tab visit the controls of each page.
#include "editor_test_support.h"

#include "ui/editor/tab_strip.h"

using namespace editor_test;

namespace {

// The order in which Tab visits the controls of each page: reading order.
// A character page reads its left column top to bottom, then its right
// column, then the check box, the spell slots 1 to 16 as the pane shows them
// (down each column) and the scroll bar; "%1" is the character's index and
// "%2" its number. The Battle page reads each column top to bottom.
struct PageOrder {
    int tab;
    QStringList controls;
};

QStringList characterPageTemplate()
{
    QStringList order{"txtLevel_%1", "txtHPL_%1", "txtHPR_%1", "txtMPL_%1",  "txtMPR_%1",
                      "txtGuard_%1", "txtPow_%1", "txtMag_%1", "txtSpe_%1", "chkExp_%1"};
    for (int slot = 0; slot < 16; ++slot)
        order << QStringLiteral("cboMagic%2_") + QString::number(slot);
    order << "HScroll1_%1";
    return order;
}

QStringList characterPage(int character)
{
    QStringList order;
    for (const QString& name : characterPageTemplate())
        order << QString(name)
                     .replace(QLatin1String("%1"), QString::number(character))
                     .replace(QLatin1String("%2"), QString::number(character + 1));
    return order;
}

const PageOrder kPageOrders[] = {
    {1, characterPage(0)},
    {2, characterPage(1)},
    {3, {"txtHP_0", "txtHP_1", "txtHP_2", "chkKill_0", "chkKill_1", "chkKill_2", "txtGP", "Command1"}},
};

QStringList orderOfTab(int tab)
{
    for (const PageOrder& page : kPageOrders) {
        if (page.tab == tab)
            return page.controls;
    }
    return {};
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
        QTest::newRow("at start") << 0 << false << orderOfTab(1);
        QTest::newRow("at start, Shift+Tab") << 0 << true << reversed(orderOfTab(1));
        for (const PageOrder& page : kPageOrders) {
            const QString name = QStringLiteral("tab %1").arg(page.tab);
            QTest::newRow(qPrintable(name)) << page.tab << false << page.controls;
            QTest::newRow(qPrintable(name + QStringLiteral(", Shift+Tab"))) << page.tab << true << reversed(page.controls);
        }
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

    // The window's focus chain itself runs over all pages in one sequence,
    // the hidden pages' controls included.
    void focusChainRunsOverAllPages()
    {
        QStringList chain;
        QWidget* strip = m_window->tabStrip();
        for (QWidget* w = strip->nextInFocusChain(); w != strip; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->isHidden())
                chain << w->objectName();
        }
        QStringList expected;
        for (const PageOrder& page : kPageOrders)
            expected += page.controls;
        QCOMPARE(chain, expected);
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(FocusOrderTest)
#include "focus_order_test.moc"
