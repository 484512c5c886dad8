// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers shared by the editor window's widget tests.
#pragma once

#include "ui/editor/editor_window.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace editor_test {

/// Pixels for twips as the layout is drawn up: every length in it is a
/// whole number of pixels, so an inexact one is itself a mistake.
inline int px(int twips)
{
    if (twips % 15 != 0)
        qFatal("%d twips is not a whole number of pixels", twips);
    return twips / 15;
}

inline QRect twipsRectPx(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

/// The window's control called `name`, of kind T; nullptr if there is none.
template <typename T = QWidget>
T* control(const QWidget* window, const QString& name)
{
    return window->findChild<T*>(name);
}

/// A fresh editor window, shown and active, so that focus and key events
/// behave as on a desktop.
inline std::unique_ptr<EditorWindow> shownWindow()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    auto window = std::make_unique<EditorWindow>();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the editor window did not become active");
    return window;
}

/// The title as the desktop shows it: Qt's "[*]" mark of unsaved edits
/// becomes "*" or nothing.
inline QString shownTitle(const QWidget* window)
{
    QString title = window->windowTitle();
    return title.replace(QLatin1String("[*]"), window->isWindowModified() ? QLatin1String("*") : QLatin1String(""));
}

/// The page (picOptions_N) that holds `widget`, or -1.
inline int pageOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("picOptions_")))
            return name.mid(11).toInt();
    }
    return -1;
}

} // namespace editor_test
