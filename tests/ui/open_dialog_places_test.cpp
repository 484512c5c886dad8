// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where File > Open helps a player find a save state: after the editor's
// first entry, the file types come from the core's list of emulators' file
// names and Qt's dialog shows the files they name; the sidebar offers the
// emulators' state folders that exist, which Qt does not remember for the
// next dialog, while a folder the user keeps there stays.
#include "file_test_support.h"

#include "state/formats/state_format.h"
#include "ui/editor/open_file_dialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

using namespace editor_test;
using namespace file_test;

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The emulators' file types as the core lists them, spelled out here rather
// than through the editor's own conversion.
QStringList coreNameFilters()
{
    QStringList all;
    QStringList each;
    for (const quelmar::StateFileFilter& filter : quelmar::stateFileFilters()) {
        QStringList patterns;
        for (const std::string_view pattern : filter.patterns)
            patterns << fromView(pattern);
        all << patterns;
        each << fromView(filter.emulator) + QStringLiteral(" save states (") + patterns.join(QLatin1Char(' ')) +
                    QLatin1Char(')');
    }
    return QStringList{QStringLiteral("All supported save states (") + all.join(QLatin1Char(' ')) + QLatin1Char(')')} +
           each;
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        qFatal("cannot make %s", qPrintable(path));
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Which emulators' folders a case makes in the home folder, and the
// folders the sidebar then offers, relative to it, in the core's order.
struct SidebarCase {
    const char* name;
    bool retroArch;
    bool snes9x;
    bool mednafen;
    bool zsnes;
    const char* keptByUser; ///< a folder already in the user's sidebar, or nullptr
    QStringList offered;
};

const SidebarCase kSidebarCases[] = {
    {"no emulator", false, false, false, false, nullptr, {}},
    {"every emulator", true, true, true, true, nullptr,
     {"ra-states", ".snes9x/snapshots", ".mednafen/mcs", ".zsnes"}},
    {"RetroArch and ZSNES", true, false, false, true, nullptr, {"ra-states", ".zsnes"}},
    {"a folder the user keeps", false, false, true, true, ".zsnes", {".mednafen/mcs", ".zsnes"}},
};

const QString kSettingsKey = QStringLiteral("FileDialog/shortcuts");

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    return paths;
}

// What the sidebar of Qt's own dialog holds when it opens, from what Qt
// remembered of the last one.
QStringList sidebarOfANewDialog()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return localFiles(dialog.sidebarUrls());
}

// The file types a file dialog lists and the one it starts on.
struct ShownTypes {
    QStringList shown;
    QString chosen;
    qsizetype dialogs = 0; ///< how many modal windows came up
};

// Gives the window's menu command, notes the types its dialog shows and
// cancels it.
ShownTypes shownTypes(EditorWindow* window, const char* action)
{
    ShownTypes types;
    ModalCatcher catcher({[&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            types.shown = dialog->nameFilters();
            types.chosen = dialog->selectedNameFilter();
        }
        ModalCatcher::reject(modal);
    }});
    menuAction(window, action)->trigger();
    types.dialogs = catcher.seen().size();
    return types;
}

} // namespace

class OpenDialogPlacesTest : public QObject {
    Q_OBJECT
private slots:
    // The emulators' folders are worked out from HOME and XDG_CONFIG_HOME,
    // and Qt keeps the dialog's sidebar under XDG_CONFIG_HOME: both point
    // into a folder of this program's own.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_home = m_root.filePath(QStringLiteral("home"));
        m_config = m_root.filePath(QStringLiteral("config"));
        makeFolder(m_home);
        makeFolder(m_config);
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
        qunsetenv("MEDNAFEN_HOME");
    }

    void init() { m_window = shownWindow(); }

    // Each case starts from an empty home and Qt's own sidebar.
    void cleanup()
    {
        m_window.reset();
        QVERIFY(QDir(m_home).removeRecursively());
        QVERIFY(QDir(m_config + QStringLiteral("/retroarch")).removeRecursively());
        makeFolder(m_home);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }

    // The first entry stays the editor's own and is chosen; the core's
    // types follow it, then All files.
    void fileTypesFollowTheFirstEntry()
    {
        const ShownTypes types = shownTypes(m_window.get(), "mnuFileOpen");

        QCOMPARE(types.dialogs, 1);
        QCOMPARE(types.shown, QStringList{"Zsnes Saved State Files (*.zs*)"} + coreNameFilters() +
                                  QStringList{"All files (*)"});
        QCOMPARE(types.chosen, QStringLiteral("Zsnes Saved State Files (*.zs*)"));
        QCOMPARE(m_window->openFileDialog()->filter(), QStringLiteral("Zsnes Saved State Files (*.zs*)|*.zs*|"));
    }

    void saveAsShowsTheOpenFilesType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type"); // in the list of types: the emulators', then All files
        QTest::newRow("ZSNES slot") << "slot.zs3" << 1;
        QTest::newRow("Snes9x freeze") << "game.000" << 2;
        QTest::newRow("RetroArch slot") << "game.state2" << 3;
        QTest::newRow("mednafen slot") << "game.mc0" << 4;
        QTest::newRow("ares slot") << "game.bs1" << 5;
        QTest::newRow("a name no emulator gives") << "game.sav" << 6;
    }

    // Save As lists the emulators' types and All files, and starts on the
    // open file's own type, so the slots beside it are listed.
    void saveAsShowsTheOpenFilesType()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        quelmar::fixture::writeSampleState(local(path));
        QVERIFY(m_window->openFile(path));

        const ShownTypes types = shownTypes(m_window.get(), "mnuFileSaveAs");

        QCOMPARE(types.dialogs, 1);
        QCOMPARE(types.shown, coreNameFilters() + QStringList{"All files (*)"});
        QCOMPARE(types.chosen, types.shown.value(type));
    }

    void filesEachTypeShows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        const QStringList zsnes{"slot.zs3", "slot.zss", "slot.zst", "slot.z12"};
        const QStringList snes9x{"game.000", "game.041", "game.frz", "game.oops", "game.undo"};
        const QStringList retroArch{"game.state", "game.state.auto", "game.state12", "game.state2", "game.state345"};
        const QStringList mednafen{"game.mc0", "game.mc9", "game.mca"};
        const QStringList ares{"game.bs1", "game.bs9"};
        QStringList all = zsnes + snes9x + retroArch + mednafen + ares;
        all.sort();
        // Row numbers follow the dialog's list of types.
        QTest::newRow("ZSNES Saved State Files") << 0 << QStringList{"slot.zs3", "slot.zss", "slot.zst", "notes.zsh"};
        QTest::newRow("All supported save states") << 1 << all;
        QTest::newRow("ZSNES") << 2 << zsnes;
        QTest::newRow("Snes9x") << 3 << snes9x;
        QTest::newRow("RetroArch") << 4 << retroArch;
        QTest::newRow("mednafen") << 5 << mednafen;
        QTest::newRow("ares") << 6 << ares;
    }

    // Qt reads the core's patterns, character ranges included: each type
    // shows the files its emulator names and no others.
    void filesEachTypeShows()
    {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList every{"slot.zs3", "slot.zss", "slot.zst", "slot.z12", "game.000", "game.041", "game.frz",
                                "game.oops", "game.undo", "game.state", "game.state.auto", "game.state12",
                                "game.state2", "game.state345", "game.mc0", "game.mc9", "game.mca", "game.bs1", "game.bs9",
                                // names no emulator gives its states
                                "notes.zsh", "game.0000", "game.state0", "game.state1234", "game.mcb", "game.sav",
                                "game.bs0"};
        for (const QString& name : every)
            writeText(folder.filePath(name), "x");
        m_window->openFileDialog()->setFileName(folder.filePath(QStringLiteral("slot.zst")));

        QStringList listed;
        ModalCatcher catcher({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
            if (model) {
                dialog->selectNameFilter(dialog->nameFilters().value(type));
                const QModelIndex root = model->index(folder.path());
                const auto listing = [&] {
                    QStringList found;
                    for (int row = 0; row < model->rowCount(root); ++row)
                        found << model->index(row, 0, root).data().toString();
                    found.sort();
                    return found;
                };
                QStringList expected = names;
                expected.sort();
                // The model reads the folder in a thread of its own.
                QTRY_COMPARE(listing(), expected);
                listed = listing();
            }
            ModalCatcher::reject(modal);
        }});
        menuAction(m_window.get(), "mnuFileOpen")->trigger();

        QCOMPARE(catcher.seen().size(), 1);
        QStringList expected = names;
        expected.sort();
        QCOMPARE(listed, expected);
    }

    void sidebarOffersTheEmulatorsFolders_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(kSidebarCases); ++i)
            QTest::newRow(kSidebarCases[i].name) << static_cast<int>(i);
    }

    void sidebarOffersTheEmulatorsFolders()
    {
        QFETCH(int, row);
        const SidebarCase& sidebarCase = kSidebarCases[row];
        const QDir home(m_home);
        if (sidebarCase.retroArch) {
            // Configured in RetroArch's own file, relative to the home folder.
            makeFolder(m_config + QStringLiteral("/retroarch"));
            writeText(m_config + QStringLiteral("/retroarch/retroarch.cfg"),
                      "video_driver = \"gl\"\nsavestate_directory = \"~/ra-states\"\n");
            makeFolder(home.filePath(QStringLiteral("ra-states")));
        }
        if (sidebarCase.snes9x)
            makeFolder(home.filePath(QStringLiteral(".snes9x/snapshots")));
        if (sidebarCase.mednafen)
            makeFolder(home.filePath(QStringLiteral(".mednafen/mcs")));
        if (sidebarCase.zsnes)
            makeFolder(home.filePath(QStringLiteral(".zsnes")));
        QStringList offered;
        for (const QString& folder : sidebarCase.offered)
            offered << home.filePath(folder);

        // The places the user's sidebar holds: Qt's usual ones, or the one
        // folder the case keeps there.
        QStringList users = sidebarOfANewDialog();
        if (sidebarCase.keptByUser) {
            users = QStringList{home.filePath(QLatin1String(sidebarCase.keptByUser))};
            QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                .setValue(kSettingsKey, QStringList{QUrl::fromLocalFile(users.constFirst()).toString()});
        }

        QStringList sidebar;
        ModalCatcher catcher({[&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                sidebar = localFiles(dialog->sidebarUrls());
            ModalCatcher::reject(modal);
        }});
        menuAction(m_window.get(), "mnuFileOpen")->trigger();
        QCOMPARE(catcher.seen().size(), 1);

        QStringList expected = users;
        for (const QString& folder : offered) {
            if (!expected.contains(folder))
                expected << folder;
        }
        QCOMPARE(sidebar, expected);
        // The next dialog, of any program, starts from the user's places only.
        QCOMPARE(sidebarOfANewDialog(), users);
    }

private:
    QTemporaryDir m_root;
    QString m_home;
    QString m_config;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(OpenDialogPlacesTest)
#include "open_dialog_places_test.moc"
