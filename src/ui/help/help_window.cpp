// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_window.h"

#include "help_text.h"
#include "ui/about/window_placement.h"

#include <QAccessibleWidget>
#include <QDialogButtonBox>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kStartSize(540, 560);
// Narrower than this the tables of the help wrap too much to read well; the
// window would rather open over the editor than beside it.
constexpr int kNarrowestBeside = 380;
// Pixels left between the editor's frame and the help's.
constexpr int kGap = 8;

const QString kViewportName = QStringLiteral("txtHelpViewport");

// Qt lends a scroll area's focus to its viewport, which screen readers then
// report as focused too, and read as what has the focus: an unnamed filler
// inside the text. The help's viewport keeps no focus of its own, so that the
// text itself is what a reader lands on.
class HelpViewportAccessible : public QAccessibleWidget {
public:
    explicit HelpViewportAccessible(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::Client) {}

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }
};

QAccessibleInterface* helpViewportInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") || object->objectName() != kViewportName)
        return nullptr;
    return new HelpViewportAccessible(static_cast<QWidget*>(object));
}

} // namespace

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(tr("Quelmar Save State Editor Help"));
    // Not modal: the help is read beside the editor, which stays usable.
    setModal(false);
    setSizeGripEnabled(true);
    resize(kStartSize);

    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("txtHelp"));
    m_text->setAccessibleName(tr("Help text"));
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(helpViewportInterface);
    m_text->viewport()->setObjectName(kViewportName);
    m_text->setOpenLinks(false);
    m_text->setHtml(helpHtml());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("helpButtons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

void HelpWindow::showBeside()
{
    if (!m_placed) {
        m_placed = true;
        placeBesideOwner();
    }
    show();
    raise();
    activateWindow();
    // The text, not the Close button, takes the keys, so that the arrows and
    // Page Down scroll it and a screen reader starts reading it.
    m_text->setFocus(Qt::ActiveWindowFocusReason);
}

void HelpWindow::placeBesideOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return; // left to the window system, as for any window of its own
    // Before the first showing the window has no frame yet; the owner's frame
    // is the best guess, since the same window manager decorates both.
    const QSize frameExtra = owner->frameGeometry().size() - owner->size();
    const QScreen* screen = owner->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect ownerFrame = owner->frameGeometry();
    if (!available.isEmpty()) {
        // On a small screen the window gives up some width to fit beside the
        // editor, and some height to fit on the screen at all.
        const int roomBeside = std::max(available.right() - ownerFrame.right(), ownerFrame.left() - available.left())
                               - kGap - frameExtra.width();
        const int width = roomBeside >= kNarrowestBeside ? std::min(kStartSize.width(), roomBeside) : kStartSize.width();
        resize(width, std::min(kStartSize.height(), available.height() - frameExtra.height()));
    }
    move(besideFramePosition(ownerFrame, size() + frameExtra, available, kGap));
}
