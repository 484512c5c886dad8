// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own words follow the user's language once its translations are
// loaded; the program's own words stay English.
#include "editor_test_support.h"

#include "ui/editor/qt_translations.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void qtSpeaksTheLanguageTheProgramStaysEnglish()
    {
        // As LANG=de_DE.UTF-8 would choose it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY2(installQtTranslations(*QCoreApplication::instance()),
                 "Qt's German translations are installed (qt6-translations-l10n)");

        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));

        const auto window = editor_test::shownWindow();
        QCOMPARE(window->menuBar()->actions().front()->text(), QStringLiteral("&File"));
        QCOMPARE(editor_test::control<QAction>(window.get(), QStringLiteral("mnuFileSave"))->text(),
                 QStringLiteral("&Save"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
