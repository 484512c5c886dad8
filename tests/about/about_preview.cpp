// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows the About window over a plain stand-in for the editor window, for
// looking at it by eye and for taking the screenshot in docs/.
#include "ui/about/about_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("Quelmar Save State Editor v1.0"));
    owner.setWindowIcon(QIcon(QStringLiteral(":/quelmar/logo.png")));
    owner.setCentralWidget(new QLabel(QStringLiteral("  (editor window)"), &owner));
    owner.resize(287, 300);
    owner.show();

    AboutWindow about(&owner);
    // Which faces and sizes the window settled on on this machine.
    for (const char* name : {"lblAbout", "txtAbout"}) {
        const QWidget* control = about.findChild<QWidget*>(QLatin1String(name));
        const QFontInfo face(control->font());
        std::printf("%s: %s %.2f pt (%d px), weight %d\n", name, qPrintable(face.family()),
                    face.pointSizeF(), face.pixelSize(), face.weight());
    }
    std::fflush(stdout);
    about.exec();
    return 0;
}
