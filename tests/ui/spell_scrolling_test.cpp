// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Each character's scroll bar moves that character's spell pane sideways,
// so that all sixteen slots can be reached in the narrow page.
#include "editor_test_support.h"

#include "ui/editor/character_page.h"
#include "ui/editor/reversible_scroll_bar.h"
#include "ui/editor/spell_pane.h"
#include "ui/editor/tab_strip.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStyleOptionSlider>

using namespace editor_test;

namespace {

QRect subControl(ReversibleScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// How much of a spell slot shows inside its page, in pixels.
int visibleWidth(const QComboBox* box, const QWidget* page)
{
    const QRect onPage(box->mapTo(page, QPoint(0, 0)), box->size());
    return onPage.intersected(page->rect()).width();
}

} // namespace

class SpellScrollingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = shownWindow(); }
    void cleanup() { m_window.reset(); }

    void ends_data()
    {
        QTest::addColumn<int>("character");
        QTest::newRow("Character 1") << 0;
        QTest::newRow("Character 2") << 1;
    }

    void ends()
    {
        QFETCH(int, character);
        CharacterPage* page = m_window->characterPage(character);
        m_window->tabStrip()->setSelectedTab(character + 1);
        SpellPane* pane = page->spellPane();
        ReversibleScrollBar* bar = page->scrollBar();

        // At the left end the fourth column is out of sight...
        for (int slot = 12; slot < 16; ++slot)
            QCOMPARE(visibleWidth(pane->slotBox(slot), page), 0);

        // ...and at the right end it shows whole while the first is gone.
        bar->setScrollValue(-1500);
        QCOMPARE(pane->leftTwips(), -1500);
        for (int slot = 0; slot < 16; ++slot) {
            const int shown = visibleWidth(pane->slotBox(slot), page);
            if (slot >= 12)
                QCOMPARE(shown, pane->slotBox(slot)->width());
            if (slot < 4)
                QCOMPARE(shown, 0);
        }

        // The other character's pane stays where it was.
        QCOMPARE(m_window->characterPage(1 - character)->spellPane()->leftTwips(), 0);
        QCOMPARE(m_window->characterPage(1 - character)->scrollBar()->scrollValue(), 0);
    }

    void clicks_data()
    {
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("expected");
        QTest::newRow("left arrow at the right end") << 0 << -1500 << int(QStyle::SC_ScrollBarSubLine) << -1450;
        QTest::newRow("track left of the thumb") << 0 << -1500 << int(QStyle::SC_ScrollBarSubPage) << -1300;
        QTest::newRow("right arrow at the left end") << 1 << 0 << int(QStyle::SC_ScrollBarAddLine) << -50;
        QTest::newRow("track right of the thumb") << 1 << 0 << int(QStyle::SC_ScrollBarAddPage) << -200;
        QTest::newRow("right arrow at the right end") << 1 << -1500 << int(QStyle::SC_ScrollBarAddLine) << -1500;
        QTest::newRow("left arrow at the left end") << 0 << 0 << int(QStyle::SC_ScrollBarSubLine) << 0;
    }

    void clicks()
    {
        QFETCH(int, character);
        QFETCH(int, start);
        QFETCH(int, part);
        QFETCH(int, expected);
        m_window->tabStrip()->setSelectedTab(character + 1);
        CharacterPage* page = m_window->characterPage(character);
        ReversibleScrollBar* bar = page->scrollBar();
        bar->setScrollValue(start);
        const QRect target = subControl(bar, QStyle::SubControl(part));
        QVERIFY(!target.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, target.center());
        QCOMPARE(bar->scrollValue(), expected);
        QCOMPARE(page->spellPane()->leftTwips(), expected);
    }

    void keyboardMovesThePaneRight()
    {
        CharacterPage* page = m_window->characterPage(0);
        page->scrollBar()->setFocus();
        QTest::keyClick(page->scrollBar(), Qt::Key_Right);
        QCOMPARE(page->spellPane()->leftTwips(), -50);
        QTest::keyClick(page->scrollBar(), Qt::Key_End);
        QCOMPARE(page->spellPane()->leftTwips(), -1500);
    }

    // While the thumb is dragged the pane follows it; letting go settles it.
    void draggingTheThumb()
    {
        CharacterPage* page = m_window->characterPage(1);
        m_window->tabStrip()->setSelectedTab(2);
        ReversibleScrollBar* bar = page->scrollBar();
        QSignalSpy scrolled(bar, &ReversibleScrollBar::scrolled);
        QSignalSpy changed(bar, &ReversibleScrollBar::changed);

        const QPoint grab = subControl(bar, QStyle::SC_ScrollBarSlider).center();
        sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        QVERIFY(bar->isSliderDown());
        int lastLeft = 0;
        for (int dx : {10, 25, 40}) {
            sendMouse(bar, QEvent::MouseMove, grab + QPoint(dx, 0), Qt::LeftButton);
            QVERIFY(bar->scrollValue() < lastLeft);
            QCOMPARE(page->spellPane()->leftTwips(), bar->scrollValue());
            lastLeft = bar->scrollValue();
        }
        QCOMPARE(scrolled.count(), 3);
        QCOMPARE(scrolled.at(0).at(0).toInt(), 1);
        QCOMPARE(changed.count(), 0);

        sendMouse(bar, QEvent::MouseButtonRelease, grab + QPoint(40, 0), Qt::NoButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(page->spellPane()->leftTwips(), lastLeft);
        QCOMPARE(m_window->characterPage(0)->spellPane()->leftTwips(), 0);
    }

    // The wheel changes a spell only in the box with the focus; elsewhere
    // over the spells it scrolls them. A real wheel event that a box leaves
    // unaccepted goes on to its parents; a sent one stops, so the two steps
    // are sent one by one.
    void wheelOverTheSpells_data()
    {
        QTest::addColumn<bool>("boxFocused");
        QTest::newRow("over a box without focus") << false;
        QTest::newRow("over the box with focus") << true;
    }

    void wheelOverTheSpells()
    {
        QFETCH(bool, boxFocused);
        CharacterPage* page = m_window->characterPage(0);
        QComboBox* box = page->spellPane()->slotBox(5);
        // A box that took the focus from the wheel itself would always take the turn too.
        QVERIFY((box->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
        box->setCurrentIndex(10);
        if (boxFocused)
            box->setFocus();
        else
            m_window->tabStrip()->setFocus();
        const QPoint at = box->rect().center();
        QWheelEvent overBox(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &overBox);
        QCOMPARE(overBox.isAccepted(), boxFocused);
        QCOMPARE(box->currentIndex(), boxFocused ? 11 : 10);
        if (boxFocused)
            return;

        const QPoint onPage = box->mapTo(page, at);
        QWheelEvent overPage(onPage, page->mapToGlobal(onPage), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &overPage);
        QVERIFY(page->scrollBar()->scrollValue() < 0);
        QCOMPARE(page->spellPane()->leftTwips(), page->scrollBar()->scrollValue());
        QCOMPARE(box->currentIndex(), 10);
    }

    // A slot that takes the focus scrolls whole into view, by the scroll
    // bar, which the pane follows; a slot already in view stays put.
    void focusedSlotScrollsIntoView_data()
    {
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("byTab"); // Tab from the slot before it in the focus order, else a click
        QTest::addColumn<int>("expected");
        // Columns start 120 twips from the pane's left edge and 1320 apart, are
        // 1215 wide, and the page is 3855 wide; a slot brought in keeps the
        // 120 twips the first column has, within the bar's ends 0 and -1500.
        QTest::newRow("fourth column from the left end") << 0 << 12 << 0 << true << -1500;
        QTest::newRow("third column, cut at the right") << 0 << 9 << 0 << true << -240;
        QTest::newRow("first column from the right end") << 0 << 3 << -1500 << true << 0;
        QTest::newRow("second column, cut at the left") << 1 << 5 << -1500 << false << -1320;
        QTest::newRow("second column, already in view") << 0 << 6 << -700 << true << -700;
        QTest::newRow("fourth column, already in view") << 1 << 15 << -1500 << false << -1500;
    }

    void focusedSlotScrollsIntoView()
    {
        QFETCH(int, character);
        QFETCH(int, slot);
        QFETCH(int, start);
        QFETCH(bool, byTab);
        QFETCH(int, expected);
        m_window->tabStrip()->setSelectedTab(character + 1);
        CharacterPage* page = m_window->characterPage(character);
        page->scrollBar()->setScrollValue(start);
        QComboBox* box = page->spellPane()->slotBox(slot);

        if (byTab) {
            // The slots take the focus from the first one to the last.
            QWidget* before = page->spellPane()->slotBox(slot - 1);
            before->setFocus();
            page->scrollBar()->setScrollValue(start);
            QTest::keyClick(before, Qt::Key_Tab);
        } else {
            // A click on the part of the box that shows.
            const QRect shown = QRect(box->mapTo(page, QPoint(0, 0)), box->size()).intersected(page->rect());
            QVERIFY(!shown.isEmpty());
            QTest::mouseClick(page->childAt(shown.center()), Qt::LeftButton, {},
                              page->childAt(shown.center())->mapFrom(page, shown.center()));
        }

        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(page->scrollBar()->scrollValue(), expected);
        QCOMPARE(page->spellPane()->leftTwips(), expected);
        QCOMPARE(visibleWidth(box, page), box->width());
    }

    // The bar is a stop in the focus order and must show when Tab brings
    // the focus to it, as the other controls do.
    void scrollBarShowsItsFocus()
    {
        ReversibleScrollBar* bar = m_window->characterPage(0)->scrollBar();
        QWidget* lastSlot = m_window->characterPage(0)->spellPane()->slotBox(15);
        lastSlot->setFocus();
        const QImage unfocused = bar->grab().toImage();
        QTest::keyClick(lastSlot, Qt::Key_Tab);
        QVERIFY(bar->hasFocus());
        QVERIFY(bar->grab().toImage() != unfocused);
        QTest::keyClick(bar, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), lastSlot);
        QCOMPARE(bar->grab().toImage(), unfocused);
    }

    void paneKeepsItsPlaceAcrossTabs()
    {
        CharacterPage* page = m_window->characterPage(0);
        page->scrollBar()->setScrollValue(-700);
        m_window->tabStrip()->setSelectedTab(3);
        m_window->tabStrip()->setSelectedTab(1);
        QCOMPARE(page->spellPane()->leftTwips(), -700);
        QCOMPARE(page->scrollBar()->scrollValue(), -700);
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(SpellScrollingTest)
#include "spell_scrolling_test.moc"
