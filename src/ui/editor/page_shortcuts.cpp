// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page_shortcuts.h"

#include "tab_strip.h"

#include <QShortcut>

namespace {

QShortcut* windowShortcut(QWidget* window, const QList<QKeySequence>& keys, const char* name)
{
    auto* shortcut = new QShortcut(window);
    shortcut->setObjectName(QLatin1String(name));
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

} // namespace

void addPageShortcuts(QWidget* window, TabStrip* strip)
{
    QShortcut* next = windowShortcut(
        window, {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, "nextPageKeys");
    // X11 reports Shift+Tab as Backtab; both forms are listed so that the
    // key is matched however the platform names it.
    QShortcut* previous = windowShortcut(window,
                                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                                         "previousPageKeys");
    QObject::connect(next, &QShortcut::activated, strip, &TabStrip::selectNextTab);
    QObject::connect(previous, &QShortcut::activated, strip, &TabStrip::selectPreviousTab);
}
