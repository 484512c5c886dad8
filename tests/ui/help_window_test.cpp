// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Help > Help: the window and what it tells. The values each box takes come
// from the core, so the help says what the save accepts; the keys and what
// Save does to the file must be there for a user to find.
#include "editor_test_support.h"

#include "state/store/backup_store.h"
#include "state/game/field_description.h"
#include "state/game/field_map.h"
#include "ui/editor/typing_limits.h"
#include "ui/help/help_text.h"
#include "ui/help/help_window.h"

#include <QAccessible>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWidget>

namespace {

QString helpPlainText()
{
    QTextDocument document;
    document.setHtml(helpHtml());
    return document.toPlainText();
}

// Every interface below `iface` that reports the keyboard focus.
void collectFocused(QAccessibleInterface* iface, QList<QAccessibleInterface*>* focused)
{
    if (iface->state().focused)
        *focused << iface;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* child = iface->child(i))
            collectFocused(child, focused);
    }
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Every kind of field is in the help with the words its tooltip uses.
    void namesWhatEveryKindOfFieldTakes()
    {
        const QString text = helpPlainText();
        for (const quelmar::Field& field : quelmar::fieldTable()) {
            const QString takes =
                QString::fromStdString(quelmar::allowedValuesText(field, typingLimit(field.control)));
            QVERIFY2(text.contains(takes), qPrintable(QString::fromStdString(field.name) + ": " + takes));
        }
    }

    void tellsTheKeysAndWhatSaveDoes_data()
    {
        QTest::addColumn<QString>("phrase");
        for (const char* phrase : {"Ctrl+Tab, Ctrl+Page Down", "Ctrl+Shift+Tab, Ctrl+Page Up", "Ctrl+Q", "Exit", "F1",
                                   "in place", "all or nothing", "$XDG_DATA_HOME/quelmar-editor/backups/",
                                   "File > Restore Backup\u2026", "quelmar-state restore FILE", "ends the editor at once",
                                   // a compressed state is replaced, which a hard link does not follow
                                   "renames it over the old one", "another hard link to the file keeps the old contents",
                                   // the rule of the requests, and the question before a save
                                   "A ticked request is a change that is not saved yet",
                                   "opening a file, another one or the same one again, unticks it",
                                   "Save Anyway stores them, Cancel writes nothing", "199-Unknown",
                                   "Write Only My Changes (the default)"})
            QTest::newRow(phrase) << QString::fromUtf8(phrase);
    }

    void tellsTheKeysAndWhatSaveDoes()
    {
        QFETCH(QString, phrase);
        QVERIFY(helpPlainText().contains(phrase));
    }

    // One way of writing the menu paths and one word for leaving, as the
    // menus and the messages have them; the backups' folder as the
    // variable that sets it, and as it is here.
    void usesTheMenusWords()
    {
        const QString text = helpPlainText();
        QVERIFY(!text.contains(QChar(0x203a)));
        QVERIFY(!text.contains(QLatin1String("Quit")));
        QVERIFY(!text.contains(QLatin1String("first two characters")));
        QVERIFY(text.contains(QString::fromStdString(quelmar::BackupStore::defaultRoot())));
    }

    // The text takes the keys, so that they scroll it and a screen reader
    // reads it; Escape closes the window, and it can be shown again.
    void textTakesTheKeysAndEscapeCloses()
    {
        QWidget owner;
        owner.resize(300, 300);
        owner.show();
        HelpWindow help(&owner);
        help.showBeside();
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QCOMPARE(QApplication::focusWidget(), help.textBrowser());
        // A screen reader lands on the text, named, and on nothing unnamed
        // inside it (Qt lends the text's focus to its viewport).
        QList<QAccessibleInterface*> focused;
        collectFocused(QAccessible::queryAccessibleInterface(&help), &focused);
        QCOMPARE(focused.size(), 1);
        QCOMPARE(focused.front()->object(), help.textBrowser());
        QCOMPARE(focused.front()->text(QAccessible::Name), QStringLiteral("Help text"));
        QTest::keyClick(help.textBrowser(), Qt::Key_Escape);
        QVERIFY(!help.isVisible());
        help.showBeside();
        QVERIFY(help.isVisible());
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
