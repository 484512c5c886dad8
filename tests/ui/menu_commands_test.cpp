// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The File and Help menus: Open through the dialog, Save, Exit, Help and
// About, chosen from the menu or by their shortcuts.
#include "file_test_support.h"

#include "ui/editor/editor_settings.h"

#include "ui/about/about_window.h"
#include "ui/help/help_window.h"

#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace editor_test;
using namespace file_test;

namespace {

const QString kCaption = QStringLiteral("Quelmar Save State Editor v1.0");

// How a command is given: by its menu entry or by its shortcut key.
enum class Way { Menu, Shortcut };

void give(EditorWindow* window, const char* entry, Way way)
{
    QAction* action = menuAction(window, entry);
    if (way == Way::Menu) {
        action->trigger();
        return;
    }
    const QKeyCombination key = action->shortcut()[0];
    QTest::keyClick(window, key.key(), key.keyboardModifiers());
}

void addWays()
{
    QTest::addColumn<int>("way");
    QTest::newRow("menu") << static_cast<int>(Way::Menu);
    QTest::newRow("shortcut") << static_cast<int>(Way::Shortcut);
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The open dialog starts where an earlier run left it otherwise.
        EditorSettings().clear();
        m_sample = m_dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(m_sample));
        m_before = quelmar::fixture::readBytes(local(m_sample));
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        for (const QString& name : filesIn(m_dir))
            QFile::remove(m_dir.filePath(name));
    }

    void shortcuts()
    {
        QCOMPARE(menuAction(m_window.get(), "mnuFileOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(menuAction(m_window.get(), "mnuFileSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(menuAction(m_window.get(), "mnuFileExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(menuAction(m_window.get(), "mnuFileHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    }

    void saveBeforeOpen_data() { addWays(); }

    // Before any file is open Save has nowhere to write: it says so and
    // changes nothing, the user's typing included.
    void saveBeforeOpen()
    {
        QFETCH(int, way);
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("12"));
        const Snapshot before = snapshot(m_window.get());

        ModalCatcher catcher;
        give(m_window.get(), "mnuFileSave", static_cast<Way>(way));

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QVERIFY(box.modal);
        QCOMPARE(box.text, QStringLiteral("There is no save state to save to."));
        QCOMPARE(box.informativeText,
                 QStringLiteral("Open a save state with File > Open first; Save then writes your changes into it."));
        const QStringList changed = differences(before, snapshot(m_window.get()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QCOMPARE(filesIn(m_dir), QStringList{"sample.zst"});
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void openThroughTheDialog_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("dialogActive"); // the choice is made once the dialog has taken the keys
        QTest::newRow("menu") << static_cast<int>(Way::Menu) << false;
        QTest::newRow("shortcut") << static_cast<int>(Way::Shortcut) << false;
        // As on a first run, when the dialog is slow to come up and has the
        // keys by the time it is answered.
        QTest::newRow("menu, dialog active") << static_cast<int>(Way::Menu) << true;
        QTest::newRow("shortcut, dialog active") << static_cast<int>(Way::Shortcut) << true;
    }

    void openThroughTheDialog()
    {
        QFETCH(int, way);
        QFETCH(bool, dialogActive);
        QString filterShown;
        ModalCatcher catcher({[&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                filterShown = dialog->selectedNameFilter();
                if (dialogActive)
                    QTRY_VERIFY(dialog->isActiveWindow() && QApplication::focusWidget());
            }
            choose(m_sample)(modal);
        }});
        give(m_window.get(), "mnuFileOpen", static_cast<Way>(way));

        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(catcher.seen().front().className, QStringLiteral("QFileDialog"));
        QVERIFY(catcher.seen().front().modal);
        // Every emulator's states, whichever named this one.
        QVERIFY2(filterShown.startsWith(QStringLiteral("All supported save states (")), qPrintable(filterShown));
        QCOMPARE(m_window->currentFile(), m_sample);
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption + QStringLiteral(" - sample.zst"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtPow_0")), QStringLiteral("300"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("cboMagic2_0")), QStringLiteral("24-Heal 1"));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
    }

    void cancelledOpenKeepsEverything_data()
    {
        QTest::addColumn<bool>("fileOpen");
        QTest::newRow("before any file") << false;
        QTest::newRow("with a file open") << true;
    }

    // A cancelled dialog loads nothing: not even the file that is open, so
    // the edits the user has made stay (with a file open, after the user
    // agreed to leave them unsaved).
    void cancelledOpenKeepsEverything()
    {
        QFETCH(bool, fileOpen);
        if (fileOpen)
            QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtHPL_0"), QStringLiteral("2.5"));
        setFieldText(m_window.get(), QStringLiteral("cboMagic1_0"), QStringLiteral("zz"));
        const Snapshot before = snapshot(m_window.get());

        ModalCatcher catcher({clickStandard(QMessageBox::Discard)});
        give(m_window.get(), "mnuFileOpen", Way::Menu);

        QCOMPARE(catcher.seen().size(), fileOpen ? 2 : 1);
        QCOMPARE(catcher.seen().back().className, QStringLiteral("QFileDialog"));
        const QStringList changed = differences(before, snapshot(m_window.get()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
    }

    // Opening another file makes it the one Save writes to; a file that
    // fails to open does not, although the dialog chose it.
    void saveGoesToTheFileThatLoadedLast()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.zs2"));
        const QString tooShort = m_dir.filePath(QStringLiteral("short.zs3"));
        quelmar::fixture::writeSampleState(local(other));
        quelmar::fixture::writeBytes(local(tooShort), std::vector<std::uint8_t>(100, 0xAA));
        QVERIFY(m_window->openFile(m_sample));

        ModalCatcher catcher({choose(other), choose(tooShort)});
        give(m_window.get(), "mnuFileOpen", Way::Menu);
        QCOMPARE(m_window->currentFile(), other);
        give(m_window.get(), "mnuFileOpen", Way::Menu);
        // The dialog, then the message about the short file.
        QCOMPARE(catcher.seen().size(), 3);
        QCOMPARE(catcher.seen().at(2).text, QStringLiteral("Could not open short.zs3."));
        QCOMPARE(m_window->currentFile(), other);
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption + QStringLiteral(" - other.zs2"));

        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("999"));
        give(m_window.get(), "mnuFileSave", Way::Menu);
        QCOMPARE(catcher.seen().size(), 3);
        QCOMPARE(storedNumber(quelmar::fixture::readBytes(local(other)), *quelmar::findFieldByName("char1.power")),
                 999u);
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
        QCOMPARE(quelmar::fixture::readBytes(local(tooShort)), std::vector<std::uint8_t>(100, 0xAA));
    }

    void saveWritesTheOpenFile_data() { addWays(); }

    // Save from the menu or by Ctrl+S while typing in a box.
    void saveWritesTheOpenFile()
    {
        QFETCH(int, way);
        QVERIFY(m_window->openFile(m_sample));
        auto* hp = editor_test::control<QLineEdit>(m_window.get(), QStringLiteral("txtHPL_0"));
        hp->setFocus();
        hp->setText(QStringLiteral("2"));

        ModalCatcher catcher;
        give(m_window.get(), "mnuFileSave", static_cast<Way>(way));

        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QCOMPARE(hp->text(), QStringLiteral("2"));
        QCOMPARE(offsetList(changedOffsets(m_before, quelmar::fixture::readBytes(local(m_sample)))),
                 offsetList({10711, 10712}));
    }

    void helpOpensBesideTheEditor_data() { addWays(); }

    // Help > Help (or F1) opens the help window beside the editor, without
    // blocking it, and shows the same window again the second time. The
    // file and the user's edits are left as they were.
    void helpOpensBesideTheEditor()
    {
        QFETCH(int, way);
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtGP"), QStringLiteral("5"));
        const Snapshot before = snapshot(m_window.get());

        // With room on the screen beside the editor, the help goes there.
        m_window->move(m_window->screen()->availableGeometry().topLeft());
        ModalCatcher catcher;
        give(m_window.get(), "mnuFileHelp", static_cast<Way>(way));
        auto* help = m_window->findChild<HelpWindow*>();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->objectName(), QStringLiteral("frmHelp"));
        QVERIFY(help->isWindow());
        QCOMPARE(help->parentWidget(), m_window.get());
        QVERIFY(!help->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(help->windowTitle(), QStringLiteral("Quelmar Save State Editor Help"));
        QVERIFY(!help->frameGeometry().intersects(m_window->frameGeometry()));

        help->close();
        give(m_window.get(), "mnuFileHelp", static_cast<Way>(way));
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(m_window->findChildren<HelpWindow*>().size(), 1);

        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        const QStringList changed = differences(before, snapshot(m_window.get()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
        help->close();
    }

    // About opens modally over the editor and is one window, made once.
    void aboutIsModalAndReused()
    {
        QList<QWidget*> shown;
        const auto answer = [&](QWidget* modal) {
            shown << modal;
            QCOMPARE(QApplication::activeModalWidget(), modal);
            ModalCatcher::reject(modal);
        };
        ModalCatcher catcher({answer, answer});
        give(m_window.get(), "mnuFileAbout", Way::Menu);
        QCOMPARE(catcher.seen().size(), 1);
        give(m_window.get(), "mnuFileAbout", Way::Menu);
        QCOMPARE(catcher.seen().size(), 2);

        QVERIFY(qobject_cast<AboutWindow*>(shown.at(0)));
        QCOMPARE(shown.at(1), shown.at(0));
        QCOMPARE(shown.at(0)->objectName(), QStringLiteral("frmAbout"));
        QVERIFY(catcher.seen().at(0).modal);
        QVERIFY(catcher.seen().at(1).modal);
        QCOMPARE(shown.at(0)->parentWidget(), m_window.get());
        QCOMPARE(m_window->findChildren<AboutWindow*>().size(), 1);
        QVERIFY(!shown.at(0)->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // With nothing unsaved, Exit (the menu or Ctrl+Q) closes the window and
    // ends the program at once, asking nothing. (Unsaved edits: see
    // open_file_test.) Kept last, since it ends the application's event loop.
    void exitQuitsAtOnce_data() { addWays(); }

    void exitQuitsAtOnce()
    {
        QFETCH(int, way);
        QVERIFY(m_window->openFile(m_sample));
        QSignalSpy aboutToQuit(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);

        ModalCatcher catcher;
        QuitWatcher quit;
        QTimer::singleShot(0, m_window.get(), [&] {
            give(m_window.get(), "mnuFileExit", static_cast<Way>(way));
            // Had Exit not asked the application to quit, the loop would
            // run on; end it here so that the test fails instead of hanging.
            if (!quit.requested())
                QCoreApplication::exit(1);
        });
        QCOMPARE(QApplication::exec(), 0);

        QCOMPARE(aboutToQuit.count(), 1);
        QVERIFY(!m_window->isVisible());
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
    }

private:
    QTemporaryDir m_dir;
    QString m_sample;
    std::vector<std::uint8_t> m_before;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(MenuCommandsTest)
#include "menu_commands_test.moc"
