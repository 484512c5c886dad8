// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About window over its owner: centred on it at every opening, and
// blocking it while open.
#include "ui/about/about_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

class AboutModalityTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensCentredOnTheOwner();
    void opensInTheSameSpotAgain();
    void followsAnOwnerThatMoved();
    void ownerTakesNoClicksWhileOpen();
    void modalRunEndsWhenClosed_data();
    void modalRunEndsWhenClosed();

private:
    void showAbout();
    void clickOwnerButton();

    std::unique_ptr<QWidget> m_owner;
    QPushButton* m_button = nullptr;
    AboutWindow* m_about = nullptr;
};

void AboutModalityTest::init()
{
    m_owner = std::make_unique<QWidget>();
    m_owner->setGeometry(150, 120, 420, 320);
    m_button = new QPushButton(QStringLiteral("Owner's button"), m_owner.get());
    m_button->setGeometry(10, 10, 150, 30);
    // Created once and shown again and again, as the editor does.
    m_about = new AboutWindow(m_owner.get());
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
}

void AboutModalityTest::cleanup()
{
    m_owner.reset();
    m_about = nullptr;
}

void AboutModalityTest::showAbout()
{
    m_about->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_about));
}

void AboutModalityTest::clickOwnerButton()
{
    // Through the window system, where modal blocking happens, not straight
    // into the widget.
    const QPoint at = m_button->mapTo(m_owner.get(), m_button->rect().center());
    QTest::mouseClick(m_owner->windowHandle(), Qt::LeftButton, {}, at);
}

void AboutModalityTest::opensCentredOnTheOwner()
{
    showAbout();
    QCOMPARE(m_about->frameGeometry().center(), m_owner->frameGeometry().center());
    QVERIFY(m_owner->frameGeometry().contains(m_about->frameGeometry()));
}

void AboutModalityTest::opensInTheSameSpotAgain()
{
    showAbout();
    const QRect first = m_about->frameGeometry();
    m_about->close();
    QTRY_VERIFY(!m_about->isVisible());
    showAbout();
    QCOMPARE(m_about->frameGeometry(), first);
}

void AboutModalityTest::followsAnOwnerThatMoved()
{
    showAbout();
    // Someone moved the About window while it was open; that must not stick.
    m_about->move(m_about->pos() + QPoint(60, 40));
    m_about->close();
    m_owner->move(40, 60);
    QTRY_COMPARE(m_owner->pos(), QPoint(40, 60));
    showAbout();
    QCOMPARE(m_about->frameGeometry().center(), m_owner->frameGeometry().center());
}

void AboutModalityTest::ownerTakesNoClicksWhileOpen()
{
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    showAbout();
    QTRY_COMPARE(QApplication::activeModalWidget(), m_about);
    clickOwnerButton();
    QCOMPARE(clicks.count(), 0);

    // The same click reaches the button once the window is closed, so the
    // click above did aim at it.
    m_about->close();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    clickOwnerButton();
    QCOMPARE(clicks.count(), 1);
}

void AboutModalityTest::modalRunEndsWhenClosed_data()
{
    QTest::addColumn<bool>("escapeKey");
    QTest::newRow("close control") << false;
    QTest::newRow("escape key") << true;
}

void AboutModalityTest::modalRunEndsWhenClosed()
{
    QFETCH(bool, escapeKey);
    QWidget* modalWhileOpen = nullptr;
    QRect placeWhileOpen;
    // Runs inside the About window's own event loop; it only records and
    // closes, so the loop always ends even when a check below fails.
    QTimer::singleShot(0, m_about, [&] {
        modalWhileOpen = QApplication::activeModalWidget();
        placeWhileOpen = m_about->frameGeometry();
        if (escapeKey)
            QTest::keyClick(m_about, Qt::Key_Escape);
        else
            m_about->close();
    });
    const int result = m_about->exec();

    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(modalWhileOpen, m_about);
    QCOMPARE(placeWhileOpen.center(), m_owner->frameGeometry().center());
    QVERIFY(!m_about->isVisible());
}

QTEST_MAIN(AboutModalityTest)
#include "about_modality_test.moc"
