// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About window as the user sees it: layout, colours, the read-only note
// and the picture.
#include "ui/about/about_text.h"
#include "ui/about/about_window.h"

#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// Pixels lighter than this count as ink: anti-aliased edges of white letters
// on black fade through grey.
constexpr int kInkGrey = 64;

QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > kInkGrey)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool containsColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hasItsCaptionAndFixedSize();
    void placesEachControl_data();
    void placesEachControl();
    void controlsDoNotOverlap();
    void drawsWhiteOnBlack_data();
    void drawsWhiteOnBlack();
    void titleLettersAreNotCut();
    void noteShowsEveryLineWhole();
    void typingChangesNothing_data();
    void typingChangesNothing();
    void keyboardReachesTheLastLine_data();
    void keyboardReachesTheLastLine();
    void reopensAtTheFirstLine();
    void pictureFillsItsPlace();

private:
    template <typename T>
    T* control(const char* name) const
    {
        return m_about->findChild<T*>(QLatin1String(name));
    }
    QPlainTextEdit* note() const { return control<QPlainTextEdit>("txtAbout"); }

    std::unique_ptr<AboutWindow> m_about;
};

void AboutWindowTest::init()
{
    m_about = std::make_unique<AboutWindow>();
    m_about->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
}

void AboutWindowTest::cleanup()
{
    m_about.reset();
}

void AboutWindowTest::hasItsCaptionAndFixedSize()
{
    QCOMPARE(m_about->windowTitle(), QStringLiteral("About Quelmar Save State Editor v1.0"));
    QCOMPARE(m_about->size(), QSize(344, 168));
    QCOMPARE(m_about->minimumSize(), m_about->maximumSize());

    const QIcon icon = m_about->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
             "the window icon needs its own 16 and 32 pixel drawings");
}

void AboutWindowTest::placesEachControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("title") << QStringLiteral("lblAbout") << QRect(8, 8, 245, 37);
    QTest::newRow("note") << QStringLiteral("txtAbout") << QRect(8, 64, 329, 97);
    QTest::newRow("picture") << QStringLiteral("imgAbout") << QRect(304, 0, 33, 49);
}

void AboutWindowTest::placesEachControl()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    const auto* widget = m_about->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget(), m_about.get());
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
}

void AboutWindowTest::controlsDoNotOverlap()
{
    const QList<QWidget*> controls =
        m_about->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* a : controls) {
        QVERIFY2(m_about->rect().contains(a->geometry()), qPrintable(a->objectName()));
        for (const QWidget* b : controls)
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
    }
}

void AboutWindowTest::drawsWhiteOnBlack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("title") << QStringLiteral("lblAbout");
    QTest::newRow("note") << QStringLiteral("txtAbout");
}

void AboutWindowTest::drawsWhiteOnBlack()
{
    QFETCH(QString, name);
    const auto* widget = m_about->findChild<QWidget*>(name);
    QVERIFY(widget);
    // What the window shows there, background and all.
    const QImage shot = m_about->grab(widget->geometry()).toImage();
    QCOMPARE(shot.pixel(0, 0) & 0xffffff, QRgb(0x000000));
    QVERIFY2(containsColour(shot, qRgb(255, 255, 255)), "no white letters");

    // The bare window between the title and the picture.
    const QImage window = m_about->grab().toImage();
    QCOMPARE(window.pixel(280, 30) & 0xffffff, QRgb(0x000000));
}

void AboutWindowTest::titleLettersAreNotCut()
{
    // Letters touching the label's edge have been cut off by it.  The font
    // falls back when the intended face is missing, so this is checked on
    // what is drawn, not on font names.
    auto* title = control<QLabel>("lblAbout");
    QCOMPARE(title->text(), QStringLiteral("About: Quelmar S.S.E"));
    const QImage shot = title->grab().toImage();
    const QRect ink = inkBounds(shot);
    QVERIFY2(!ink.isEmpty(), "the title draws nothing");
    QVERIFY2(ink.top() > 0 && ink.bottom() < shot.height() - 1 && ink.right() < shot.width() - 1,
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 in %5x%6")
                            .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                            .arg(shot.width()).arg(shot.height())));
    // Shrinking to fit must not leave the title tiny.
    QVERIFY2(ink.height() >= shot.height() / 2, "title shrunk too far");
}

void AboutWindowTest::noteShowsEveryLineWhole()
{
    const QPlainTextEdit* box = note();
    const QStringList lines = aboutTextLines();
    const QTextDocument* document = box->document();

    // One paragraph per line of the note, plus the empty one after the last
    // line end.
    QCOMPARE(document->blockCount(), lines.size() + 1);
    for (int i = 0; i < lines.size(); ++i) {
        const QTextBlock block = document->findBlockByNumber(i);
        QCOMPARE(block.text(), lines.at(i));
        // Asking for its rectangle lays out a block that is not in view yet.
        document->documentLayout()->blockBoundingRect(block);
        QVERIFY2(block.layout()->lineCount() == 1, qPrintable(QStringLiteral("line %1 wraps").arg(i)));
    }
    QVERIFY(document->lastBlock().text().isEmpty());

    // Every line fits the box's width, and there are more lines than its height.
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QVERIFY(box->verticalScrollBar()->isVisible());
}

void AboutWindowTest::typingChangesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("letters") << QStringLiteral("Hello there") << QKeySequence();
    QTest::newRow("backspace") << QString() << QKeySequence(Qt::Key_Backspace, Qt::Key_Backspace);
    QTest::newRow("delete at the start") << QString() << QKeySequence(Qt::Key_Delete);
    QTest::newRow("enter") << QString() << QKeySequence(Qt::Key_Return, Qt::Key_Enter);
    QTest::newRow("paste") << QString() << QKeySequence(QKeySequence::Paste);
    QTest::newRow("select all and cut")
        << QString()
        << QKeySequence(QKeySequence(QKeySequence::SelectAll)[0], QKeySequence(QKeySequence::Cut)[0]);
    QTest::newRow("select all and type over")
        << QStringLiteral("x") << QKeySequence(QKeySequence::SelectAll);
    QTest::newRow("undo") << QString() << QKeySequence(QKeySequence::Undo);
}

void AboutWindowTest::typingChangesNothing()
{
    QFETCH(QString, typed);
    QFETCH(QKeySequence, keys);
    QPlainTextEdit* box = note();
    const QString before = box->toPlainText();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keySequence(box, keys);
    QTest::keyClicks(box, typed);

    QCOMPARE(box->toPlainText(), before);
    QVERIFY(!box->document()->isModified());
}

void AboutWindowTest::keyboardReachesTheLastLine_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("presses");
    QTest::newRow("end of document") << QKeySequence(QKeySequence::MoveToEndOfDocument) << 1;
    QTest::newRow("page down") << QKeySequence(QKeySequence::MoveToNextPage) << 4;
    QTest::newRow("arrow down") << QKeySequence(Qt::Key_Down) << 20;
}

void AboutWindowTest::keyboardReachesTheLastLine()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, presses);
    QPlainTextEdit* box = note();
    const QTextBlock lastLine = box->document()->findBlockByNumber(aboutTextLines().size() - 1);
    QTextCursor lineStart(lastLine);
    QTextCursor lineEnd(lastLine);
    lineEnd.movePosition(QTextCursor::EndOfBlock);
    const auto lastLineInView = [&] {
        const QRect view = box->viewport()->rect();
        return view.contains(box->cursorRect(lineStart)) && view.contains(box->cursorRect(lineEnd));
    };
    QVERIFY2(!lastLineInView(), "the note should start with its last line out of view");

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    for (int i = 0; i < presses; ++i)
        QTest::keySequence(box, keys);
    QTRY_VERIFY(lastLineInView());
}

void AboutWindowTest::reopensAtTheFirstLine()
{
    QPlainTextEdit* box = note();
    box->setFocus();
    QTest::keySequence(box, QKeySequence(QKeySequence::MoveToEndOfDocument));
    QTRY_VERIFY(box->verticalScrollBar()->value() > 0);

    m_about->close();
    m_about->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
}

void AboutWindowTest::pictureFillsItsPlace()
{
    // The picture is stretched over its whole place: what is drawn there is
    // the logo scaled to that rectangle, on the window's black.
    auto* picture = control<QLabel>("imgAbout");
    const QImage logo(QStringLiteral(":/quelmar/logo-about.png"));
    QVERIFY2(!logo.isNull(), "logo-about.png is missing from the resources");

    QImage expected(picture->size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(expected.rect(), logo);
    }
    const QImage shot = m_about->grab(picture->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), expected.size());

    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
