// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "limited_line_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// The same test QLineEdit makes before it inserts a key's text: printable
// text, not typed with Ctrl held (Ctrl+letter is a command, not text).
bool insertsText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QChar first = text.front();
    return first.isPrint() || first.category() == QChar::Other_Format;
}

} // namespace

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::inputRejected, this, &LimitedLineEdit::signalRefusal);
    // Any change of the text, the user's or the program's, makes what was
    // refused before no longer part of it.
    connect(this, &QLineEdit::textChanged, this, [this] { forgetRefusedKeys(); });
}

void LimitedLineEdit::forgetRefusedKeys()
{
    m_refusedKeys.clear();
    showCut(false);
}

void LimitedLineEdit::showCut(bool cut)
{
    if (cut == m_shownCut)
        return;
    m_shownCut = cut;
    if (!cut) {
        setPalette(QPalette());
        return;
    }
    // A box whose number was cut stays marked until its text changes: dark
    // text on a pale red, readable in a light or a dark theme alike.
    QPalette marked = palette();
    marked.setColor(QPalette::Base, QColor(0xFF, 0xD8, 0xD8));
    marked.setColor(QPalette::Text, Qt::black);
    setPalette(marked);
}

QString LimitedLineEdit::typedText() const
{
    // Keys refused at the same place stay in the order they were typed.
    QList<RefusedKey> keys = m_refusedKeys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const RefusedKey& a, const RefusedKey& b) { return a.position < b.position; });
    QString typed = text();
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        // Inserted from the back so that earlier places stay where they were;
        // keys at one place are inserted last-typed first.
        typed.insert(std::min(key->position, text().size()), key->text);
    }
    return typed;
}

void LimitedLineEdit::signalRefusal()
{
    QApplication::beep();
    showToolTip();
}

void LimitedLineEdit::showToolTip()
{
    if (!toolTip().isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}

void LimitedLineEdit::noteRefusedKey(const QString& text)
{
    m_refusedKeys.append({cursorPosition(), text});
    showCut(true);
}

bool LimitedLineEdit::fits(qsizetype count) const
{
    if (m_typingLimit <= 0)
        return true;
    return text().size() - selectedText().size() + count <= m_typingLimit;
}

bool LimitedLineEdit::fitsAfterDeselect(qsizetype count) const
{
    return m_typingLimit <= 0 || text().size() + count <= m_typingLimit;
}

void LimitedLineEdit::pasteWithinLimit()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    // A number cut short is a different number, so a paste that does not fit
    // is refused whole rather than trimmed.
    if (fits(clip.size()))
        paste();
    else
        emit inputRejected();
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        if (event->matches(QKeySequence::Paste)) {
            pasteWithinLimit();
            event->accept();
            return;
        }
        if (insertsText(*event) && !fits(event->text().size())) {
            noteRefusedKey(event->text());
            m_refusedKeyDown = true;
            emit inputRejected();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LimitedLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (m_refusedKeyDown && !event->isAutoRepeat()) {
        m_refusedKeyDown = false;
        // After the release has gone through the tooltip's own handling.
        QTimer::singleShot(0, this, &LimitedLineEdit::showToolTip);
    }
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!isReadOnly() && !commit.isEmpty()
        && !fits(commit.size() - event->replacementLength())) {
        // Keep the composition going, drop only the text it would commit.
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&withoutCommit);
        noteRefusedKey(commit);
        emit inputRejected();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu pastes through QLineEdit::paste(), which knows
    // nothing of the limit, so its Paste entry is rerouted. Newer Qt versions
    // name the entry; older ones are matched by the caption QLineEdit gives
    // it, translated in QLineEdit's own context, before the shortcut.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        const bool isPaste = action->objectName() == QLatin1String("edit-paste")
                             || action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption;
        if (isPaste) {
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this, &LimitedLineEdit::pasteWithinLimit);
        }
    }
    menu->popup(event->globalPos());
}

void LimitedLineEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Moving text within the box changes no length.
    if (!isReadOnly() && event->source() != this && data && data->hasText()
        && !fitsAfterDeselect(data->text().size())) {
        event->ignore();
        emit inputRejected();
        return;
    }
    QLineEdit::dropEvent(event);
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle click inserts the X11 selection at the cursor.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && !isReadOnly() && clipboard->supportsSelection()
        && !fitsAfterDeselect(clipboard->text(QClipboard::Selection).size())) {
        event->accept();
        emit inputRejected();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
