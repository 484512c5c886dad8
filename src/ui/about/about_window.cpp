// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about_window.h"

#include "about_fonts.h"
#include "about_text.h"
#include "window_placement.h"

#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

#include <algorithm>

namespace {

// The layout is kept in twips, the unit the window was designed in: 15 twips
// are one pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips) { return twips / kTwipsPerPixel; }
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

constexpr QSize kClientSize(px(5160), px(2520));
constexpr QRect kTitleRect = twipsRect(120, 120, 3675, 555);
constexpr QRect kNoteRect = twipsRect(120, 960, 4935, 1455);
constexpr QRect kPictureRect = twipsRect(4560, 0, 495, 735);

// Below these sizes the fallback faces stop being pleasant to read; past
// them the note scrolls sideways instead of shrinking further.
constexpr qreal kSmallestTitlePoints = 12.0;
constexpr qreal kSmallestNotePoints = 6.75;

// True when `text`, drawn by a QLabel centred vertically in `box`, puts all
// of its ink inside the box.  QLabel centres the whole line box (ascent plus
// descent), so a face with deep descenders may overflow it without any
// letter being cut; only the letters themselves count.
bool titleFits(const QFontMetricsF& metrics, const QString& text, const QSizeF& box)
{
    const QRectF ink = metrics.tightBoundingRect(text);
    const qreal baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    return std::max(metrics.horizontalAdvance(text), ink.right()) <= box.width()
        && ink.left() >= 0
        && baseline + ink.top() >= 0
        && baseline + ink.bottom() <= box.height();
}

// Width inside the note box left for its longest line, with the vertical
// scroll bar shown (the note always has more lines than the box).
qreal noteLineRoom(const QPlainTextEdit& note)
{
    const int scrollBar =
        note.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, note.verticalScrollBar());
    const qreal margins = 2 * note.document()->documentMargin();
    constexpr qreal kCursorWidth = 1;
    return note.width() - 2 * note.frameWidth() - scrollBar - margins - kCursorWidth;
}

qreal widestLine(const QFontMetricsF& metrics, const QStringList& lines)
{
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quelmar Save State Editor v1.0"));
    setFixedSize(kClientSize);
    // Modal for the whole program: the editor must not take input while the
    // note is open, however the window is shown.
    setModal(true);

    QIcon icon;
    icon.addFile(QStringLiteral(":/quelmar/info.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/quelmar/info-16.png"), QSize(16, 16));
    setWindowIcon(icon);

    // White on black, with the note's scroll bar shaded from a dark grey so
    // that it sits quietly in the black window instead of standing out light.
    QPalette colours(QColor(0x40, 0x40, 0x40), Qt::black);
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::ButtonText, QColor(0xc8, 0xc8, 0xc8));
    colours.setColor(QPalette::Highlight, palette().color(QPalette::Highlight));
    colours.setColor(QPalette::HighlightedText, palette().color(QPalette::HighlightedText));
    setPalette(colours);
    setAutoFillBackground(true);

    // Created in focus order: the title first, then the note.
    buildTitle();
    buildNote();
    buildPicture();
    setTabOrder(m_title, m_note);
}

void AboutWindow::buildTitle()
{
    m_title = new QLabel(QStringLiteral("About: Quelmar S.S.E"), this);
    m_title->setObjectName(QStringLiteral("lblAbout"));
    m_title->setGeometry(kTitleRect);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString text = m_title->text();
    const QSizeF box = kTitleRect.size();
    m_title->setFont(largestFittingFont(aboutTitleFont(), kSmallestTitlePoints,
                                        [&](const QFontMetricsF& metrics) {
                                            return titleFits(metrics, text, box);
                                        }));
}

void AboutWindow::buildNote()
{
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("txtAbout"));
    m_note->setAccessibleName(tr("About this program"));
    m_note->setGeometry(kNoteRect);
    m_note->setFrameShape(QFrame::NoFrame);
    // The note breaks only where its own lines end.
    m_note->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_note->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_note->setUndoRedoEnabled(false);
    m_note->setReadOnly(true);
    // Read-only, yet the keyboard can still move through the note and copy
    // from it, which is how a keyboard user reaches the lines below.
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    const QStringList lines = aboutTextLines();
    m_note->setFont(largestFittingFont(aboutTextFont(), kSmallestNotePoints,
                                       [&](const QFontMetricsF& metrics) {
                                           return widestLine(metrics, lines) <= noteLineRoom(*m_note);
                                       }));
    m_note->setPlainText(aboutText());
}

void AboutWindow::buildPicture()
{
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgAbout"));
    m_picture->setAccessibleName(tr("Quelmar Save State Editor logo"));
    m_picture->setGeometry(kPictureRect);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/quelmar/logo-about.png")));
}

void AboutWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        resetNote();
        centreOnOwner();
    }
    QDialog::setVisible(visible);
}

void AboutWindow::resetNote()
{
    m_note->moveCursor(QTextCursor::Start);
    m_note->horizontalScrollBar()->setValue(0);
    m_note->verticalScrollBar()->setValue(0);
}

void AboutWindow::centreOnOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return; // left to the window system, as for any window of its own

    // Before the first showing the window has no frame yet; the owner's frame
    // is the best guess, since the same window manager decorates both.
    QSize frameExtra = frameGeometry().size() - size();
    if (frameExtra.isNull())
        frameExtra = owner->frameGeometry().size() - owner->size();

    const QScreen* screen = owner->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(centredFramePosition(owner->frameGeometry(), size() + frameExtra, available));
}
