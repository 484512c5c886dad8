// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least a Qt Widgets program does to put a window like the editor's on
// screen: a main window of the editor's client size with a two-menu bar and
// nothing inside. bench/startup.sh times the editor against it.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt Window"));
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.menuBar()->addMenu(QStringLiteral("&Help"));
    auto* central = new QWidget(&window);
    central->setFixedSize(287, 280);
    window.setCentralWidget(central);
    window.show();
    return QApplication::exec();
}
