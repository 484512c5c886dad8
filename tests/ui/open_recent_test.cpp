// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File > Open Recent: the last ten states opened, newest first, each named
// with its kind of state and folder, kept for a later run; choosing one
// opens it, a file that is gone is said so and leaves the list, and Clear
// empties it.
#include "file_test_support.h"

#include "ui/editor/editor_settings.h"
#include "ui/editor/recent_files.h"

#include <QMenu>
#include <QTemporaryDir>

using namespace editor_test;
using namespace file_test;

namespace {

// The entries the Open Recent menu shows, separators and Clear left out.
QStringList recentEntries(const EditorWindow* window)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuFileRecent"));
    if (!menu)
        qFatal("no Open Recent menu");
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->objectName() != QLatin1String("mnuFileRecentClear"))
            texts << action->text();
    }
    return texts;
}

} // namespace

class OpenRecentTest : public QObject {
    Q_OBJECT
private slots:
    // The editor's settings in a folder of this test's own: every other
    // editor test that opens a file adds it to the list too, perhaps at the
    // same time.
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QVERIFY2(EditorSettings().fileName().startsWith(m_config.path()), qPrintable(EditorSettings().fileName()));
    }

    void init()
    {
        QVERIFY(m_folder.isValid());
        EditorSettings().clear();
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        EditorSettings().clear();
    }

    void listsTheLastFilesOpened_data()
    {
        QTest::addColumn<QStringList>("opened"); // in this order
        QTest::addColumn<QStringList>("listed"); // newest first
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{"a.zs1"} << QStringList{"a.zs1"};
        QTest::newRow("one opened again moves up")
            << QStringList{"a.zs1", "b.zst", "a.zs1"} << QStringList{"a.zs1", "b.zst"};
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("s%1.zs%2").arg(i).arg(i % 10);
        QStringList lastTen = twelve.mid(2);
        std::reverse(lastTen.begin(), lastTen.end());
        QTest::newRow("twelve keep the last ten") << twelve << lastTen;
    }

    // Kept newest first, without repeats, for a later run too.
    void listsTheLastFilesOpened()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, listed);
        for (const QString& name : opened) {
            const QString path = m_folder.filePath(name);
            if (!QFile::exists(path))
                quelmar::fixture::writeSampleState(local(path));
            QVERIFY(m_window->openFile(path));
        }
        m_window = shownWindow();

        const auto* recent = m_window->findChild<RecentFiles*>();
        QVERIFY(recent);
        QStringList expected;
        for (const QString& name : listed)
            expected << m_folder.filePath(name);
        QCOMPARE(recent->paths(), expected);
        const QStringList entries = recentEntries(m_window.get());
        if (listed.isEmpty()) {
            QCOMPARE(entries, QStringList{"No recent files"});
            QVERIFY(!menuAction(m_window.get(), "mnuFileRecentClear")->isEnabled());
            return;
        }
        QCOMPARE(entries.size(), listed.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // A key for each (1 to 9, then 0), the name, the kind of state
            // and the folder, which tell two slots "states" apart.
            QCOMPARE(entries[i], QStringLiteral("&%1 %2 (zsnes, in %3)")
                                     .arg((i + 1) % 10)
                                     .arg(listed[i], QDir::toNativeSeparators(m_folder.path())));
        }
    }

    void choosingAnEntry_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("file there opens") << false;
        QTest::newRow("file gone is said and dropped") << true;
    }

    void choosingAnEntry()
    {
        QFETCH(bool, gone);
        const QString first = m_folder.filePath(QStringLiteral("first.zs1"));
        const QString second = m_folder.filePath(QStringLiteral("second.zs2"));
        quelmar::fixture::writeSampleState(local(first));
        quelmar::fixture::writeSampleState(local(second));
        QVERIFY(m_window->openFile(first));
        QVERIFY(m_window->openFile(second));
        if (gone)
            QVERIFY(QFile::remove(first));

        ModalCatcher catcher;
        menuAction(m_window.get(), "mnuFileRecent2")->trigger();

        const auto* recent = m_window->findChild<RecentFiles*>();
        if (gone) {
            SeenModal box;
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
            QVERIFY(box.text.contains(QDir::toNativeSeparators(first)));
            QCOMPARE(m_window->currentFile(), second);
            QCOMPARE(recent->paths(), QStringList{second});
        } else {
            QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
            QCOMPARE(m_window->currentFile(), first);
            QCOMPARE(recent->paths(), (QStringList{first, second}));
        }
    }

    // Clear empties the list, for this run and the next.
    void clearEmptiesTheList()
    {
        const QString path = m_folder.filePath(QStringLiteral("a.zs1"));
        quelmar::fixture::writeSampleState(local(path));
        QVERIFY(m_window->openFile(path));
        QAction* clear = menuAction(m_window.get(), "mnuFileRecentClear");
        QVERIFY(clear->isEnabled());

        clear->trigger();

        QCOMPARE(recentEntries(m_window.get()), QStringList{"No recent files"});
        m_window = shownWindow();
        QCOMPARE(recentEntries(m_window.get()), QStringList{"No recent files"});
        QVERIFY(!menuAction(m_window.get(), "mnuFileRecentClear")->isEnabled());
    }

    // Reached from File with Alt+F, C, a letter no other File entry uses;
    // named for a screen reader.
    void menuIsNamedAndReachable()
    {
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("mnuFileRecent"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Open Re&cent"));
        QCOMPARE(menu->accessibleName(), QStringLiteral("Open Recent"));
        auto* file = m_window->findChild<QMenu*>(QStringLiteral("mnuFile"));
        QVERIFY(file->actions().contains(menu->menuAction()));
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_folder;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(OpenRecentTest)
#include "open_recent_test.moc"
