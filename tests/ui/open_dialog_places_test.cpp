// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where File > Open helps a player find a save state: after the editor's
// first entry, the file types come from the core's list of emulators' file
// names and Qt's dialog shows the files they name; the sidebar offers the
// emulators' state folders that exist, which Qt does not remember for the
// next dialog, while a folder the user keeps there stays.
#include "file_test_support.h"

#include "state/formats/state_format.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/open_file_dialog.h"

#include <QAbstractItemView>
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
// folders the sidebar then offers, relative to it (or, after "config/", to
// XDG_CONFIG_HOME), in the core's order.
struct SidebarCase {
    const char* name;
    bool retroArch;
    bool retroArchFlatpak; ///< RetroArch's Flatpak build, with its default folder
    bool snes9x;
    bool snes9xConfigured; ///< a state folder set in Snes9x's configuration too
    bool mednafen;
    bool mesen2;
    bool zsnes;
    const char* keptByUser; ///< a folder already in the user's sidebar, or nullptr
    QStringList offered;
    QStringList names; ///< of the offered folders, in the sidebar's order
};

const QString kFlatpakStates = QStringLiteral(".var/app/org.libretro.RetroArch/config/retroarch/states");

const SidebarCase kSidebarCases[] = {
    {"no emulator", false, false, false, false, false, false, false, nullptr, {}, {}},
    {"every emulator", true, false, true, false, true, true, true, nullptr,
     {"ra-states", ".snes9x/snapshots", ".mednafen/mcs", "config/Mesen2/SaveStates", ".zsnes"},
     {"RetroArch", "Snes9x", "mednafen", "Mesen 2", "ZSNES"}},
    {"RetroArch and ZSNES", true, false, false, false, false, false, true, nullptr, {"ra-states", ".zsnes"},
     {"RetroArch", "ZSNES"}},
    // The user's folder keeps its place, first, and is named too.
    {"a folder the user keeps", false, false, false, false, true, false, true, ".zsnes", {".mednafen/mcs", ".zsnes"},
     {"ZSNES", "mednafen"}},
    {"RetroArch and its Flatpak", true, true, false, false, false, false, false, nullptr, {"ra-states", kFlatpakStates},
     {"RetroArch", "RetroArch Flatpak"}},
    {"two Snes9x folders", false, false, true, true, false, false, false, nullptr,
     {"snes9x-states", ".snes9x/snapshots"}, {"Snes9x (snes9x-states)", "Snes9x (snapshots)"}},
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
    QString folder;
    QString fileName; ///< the name in its file-name box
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
            types.folder = dialog->directory().absolutePath();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                types.fileName = name->text();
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
        QVERIFY(QDir(m_config + QStringLiteral("/snes9x")).removeRecursively());
        QVERIFY(QDir(m_config + QStringLiteral("/Mesen2")).removeRecursively());
        makeFolder(m_home);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
        EditorSettings().clear();
    }

    // The first entry stays the editor's own; the core's types follow it,
    // then All files. A first Open starts on every emulator's states.
    void fileTypesFollowTheFirstEntry()
    {
        const ShownTypes types = shownTypes(m_window.get(), "mnuFileOpen");

        QCOMPARE(types.dialogs, 1);
        QCOMPARE(types.shown, QStringList{"Zsnes Saved State Files (*.zs*)"} + coreNameFilters() +
                                  QStringList{"All files (*)"});
        QCOMPARE(types.chosen, coreNameFilters().constFirst());
        QCOMPARE(m_window->openFileDialog()->filter(), QStringLiteral("Zsnes Saved State Files (*.zs*)|*.zs*|"));
    }

    void openStartsWhereTheUserWas_data()
    {
        QTest::addColumn<int>("typeChosen"); // in the dialog's list of types; -1 keeps the one shown
        QTest::addColumn<bool>("fileOpenAfter"); // another file opened in another folder before the next Open
        QTest::addColumn<bool>("newWindow"); // the next Open in a window of a later run
        QTest::newRow("type kept in the same window") << 3 << false << false;
        QTest::newRow("type and folder kept for a later run") << 2 << false << true;
        QTest::newRow("the starting type, confirmed") << -1 << false << true;
        QTest::newRow("beside the open file, not the last folder") << 4 << true << false;
    }

    // The last type and folder confirmed are where the next Open starts,
    // in this run or a later one; a file being edited puts its own folder
    // first.
    void openStartsWhereTheUserWas()
    {
        QFETCH(int, typeChosen);
        QFETCH(bool, fileOpenAfter);
        QFETCH(bool, newWindow);
        QTemporaryDir first;
        QTemporaryDir other;
        QVERIFY(first.isValid() && other.isValid());
        const QString firstPath = first.filePath(QStringLiteral("Quelmar.zs1"));
        const QString otherPath = other.filePath(QStringLiteral("Quelmar.zst"));
        quelmar::fixture::writeSampleState(local(firstPath));
        quelmar::fixture::writeSampleState(local(otherPath));

        QString typeConfirmed;
        {
            ModalCatcher catcher({[&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (dialog && typeChosen >= 0)
                    dialog->selectNameFilter(dialog->nameFilters().value(typeChosen));
                if (dialog)
                    typeConfirmed = dialog->selectedNameFilter();
                choose(firstPath)(modal);
            }});
            menuAction(m_window.get(), "mnuFileOpen")->trigger();
            QCOMPARE(catcher.seen().size(), 1);
        }
        QCOMPARE(m_window->currentFile(), firstPath);
        if (newWindow)
            m_window = shownWindow();
        if (fileOpenAfter)
            QVERIFY(m_window->openFile(otherPath));

        const ShownTypes types = shownTypes(m_window.get(), "mnuFileOpen");

        QCOMPARE(types.dialogs, 1);
        QCOMPARE(types.chosen, typeConfirmed);
        QCOMPARE(types.folder, QFileInfo(fileOpenAfter ? otherPath : firstPath).absolutePath());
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
        QTest::newRow("Mesen 2 slot") << "game_1.mss" << 6;
        QTest::newRow("bsnes archive") << "game.bsz" << 7;
        QTest::newRow("a name no emulator gives") << "game.sav" << 8;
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

    void saveAsKeepsTheStatesExtension_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name gets ZSNES slot's") << "Quelmar.zs1" << "Quelmar-copy" << "Quelmar-copy.zs1";
        QTest::newRow("bare name gets both parts of RetroArch's")
            << "game.state.auto" << "copy" << "copy.state.auto";
        QTest::newRow("bare name, file no emulator names") << "game.sav" << "copy" << "copy.sav";
        QTest::newRow("typed extension stays") << "Quelmar.zs1" << "copy.zs2" << "copy.zs2";
        QTest::newRow("typed other extension stays") << "Quelmar.zs1" << "copy.bin" << "copy.bin";
    }

    // Save As offers the open file's name; a name typed without an
    // extension takes the open file's, so its emulator still lists it.
    void saveAsKeepsTheStatesExtension()
    {
        QFETCH(QString, open);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(open);
        quelmar::fixture::writeSampleState(local(path));
        QVERIFY(m_window->openFile(path));

        QString offered;
        ModalCatcher catcher({[&](QWidget* modal) {
            if (auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                offered = name->text();
            choose(typed)(modal);
        }});
        menuAction(m_window.get(), "mnuFileSaveAs")->trigger();

        QVERIFY2(catcher.seen().size() == 1, qPrintable(catcher.describe()));
        QCOMPARE(offered, open);
        QCOMPARE(m_window->currentFile(), folder.filePath(written));
        QVERIFY(QFile::exists(folder.filePath(written)));
        QVERIFY(!QFile::exists(folder.filePath(typed)) || typed == written);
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
        const QStringList mesen2{"game_1.mss", "game_10.mss"};
        const QStringList bsnes{"game.bsz"};
        QStringList all = zsnes + snes9x + retroArch + mednafen + ares + mesen2 + bsnes;
        all.sort();
        // Row numbers follow the dialog's list of types.
        QTest::newRow("ZSNES Saved State Files") << 0 << QStringList{"slot.zs3", "slot.zss", "slot.zst", "notes.zsh"};
        QTest::newRow("All supported save states") << 1 << all;
        QTest::newRow("ZSNES") << 2 << zsnes;
        QTest::newRow("Snes9x") << 3 << snes9x;
        QTest::newRow("RetroArch") << 4 << retroArch;
        QTest::newRow("mednafen") << 5 << mednafen;
        QTest::newRow("ares") << 6 << ares;
        QTest::newRow("Mesen 2") << 7 << mesen2;
        QTest::newRow("bsnes") << 8 << bsnes;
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
                                "game_1.mss", "game_10.mss", "game.bsz",
                                // names no emulator gives its states
                                "notes.zsh", "game.0000", "game.state0", "game.state1234", "game.mcb", "game.sav",
                                "game.bs0", "game.mss.bak"};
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
        if (sidebarCase.retroArchFlatpak)
            makeFolder(home.filePath(kFlatpakStates));
        if (sidebarCase.snes9x)
            makeFolder(home.filePath(QStringLiteral(".snes9x/snapshots")));
        if (sidebarCase.snes9xConfigured) {
            makeFolder(m_config + QStringLiteral("/snes9x"));
            writeText(m_config + QStringLiteral("/snes9x/snes9x.conf"), "SaveStateDirectory = ~/snes9x-states\n");
            makeFolder(home.filePath(QStringLiteral("snes9x-states")));
        }
        if (sidebarCase.mednafen)
            makeFolder(home.filePath(QStringLiteral(".mednafen/mcs")));
        if (sidebarCase.mesen2)
            makeFolder(m_config + QStringLiteral("/Mesen2/SaveStates"));
        if (sidebarCase.zsnes)
            makeFolder(home.filePath(QStringLiteral(".zsnes")));
        QStringList offered;
        for (const QString& folder : sidebarCase.offered)
            offered << (folder.startsWith(QStringLiteral("config/")) ? m_root.filePath(folder) : home.filePath(folder));

        // The places the user's sidebar holds: Qt's usual ones, or the one
        // folder the case keeps there.
        QStringList users = sidebarOfANewDialog();
        if (sidebarCase.keptByUser) {
            users = QStringList{home.filePath(QLatin1String(sidebarCase.keptByUser))};
            QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                .setValue(kSettingsKey, QStringList{QUrl::fromLocalFile(users.constFirst()).toString()});
        }

        QStringList sidebar;
        QStringList names;
        QStringList cut;
        ModalCatcher catcher({[&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                sidebar = localFiles(dialog->sidebarUrls());
                auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
                for (int row = 0; view && row < view->model()->rowCount(); ++row) {
                    const QModelIndex index = view->model()->index(row, 0);
                    if (!offered.contains(index.data(Qt::UserRole + 1).toUrl().toLocalFile()))
                        continue;
                    names << index.data(Qt::AccessibleTextRole).toString();
                    // Shown whole: the sidebar is as wide as the name and
                    // its icon need.
                    const int needed =
                        view->fontMetrics().horizontalAdvance(names.constLast()) + view->iconSize().width();
                    if (needed > view->viewport()->width())
                        cut << names.constLast();
                }
            }
            ModalCatcher::reject(modal);
        }});
        menuAction(m_window.get(), "mnuFileOpen")->trigger();
        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(names, sidebarCase.names);
        QCOMPARE(cut, QStringList{});

        QStringList expected = users;
        for (const QString& folder : offered) {
            if (!expected.contains(folder))
                expected << folder;
        }
        QCOMPARE(sidebar, expected);
        // The next dialog, of any program, starts from the user's places only.
        QCOMPARE(sidebarOfANewDialog(), users);
    }

    // Save As offers the same named places, so a copy goes where an
    // emulator finds it; they leave the remembered sidebar as Open's do.
    void saveAsOffersTheSamePlaces()
    {
        const QDir home(m_home);
        makeFolder(home.filePath(QStringLiteral(".zsnes")));
        makeFolder(home.filePath(QStringLiteral(".mednafen/mcs")));
        const QString path = home.filePath(QStringLiteral(".zsnes/Quelmar.zs1"));
        quelmar::fixture::writeSampleState(local(path));
        QVERIFY(m_window->openFile(path));
        const QStringList users = sidebarOfANewDialog();

        QStringList sidebar;
        QStringList names;
        ModalCatcher catcher({[&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                sidebar = localFiles(dialog->sidebarUrls());
                auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
                for (int row = 0; view && row < view->model()->rowCount(); ++row)
                    names << view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
            }
            ModalCatcher::reject(modal);
        }});
        menuAction(m_window.get(), "mnuFileSaveAs")->trigger();

        QCOMPARE(catcher.seen().size(), 1);
        const QStringList added{home.filePath(QStringLiteral(".mednafen/mcs")), home.filePath(QStringLiteral(".zsnes"))};
        QCOMPARE(sidebar, users + added);
        QCOMPARE(names.mid(users.size()), (QStringList{"mednafen", "ZSNES"}));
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
