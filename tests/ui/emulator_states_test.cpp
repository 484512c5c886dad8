// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor on the states real emulators wrote (tests/data/states/): each
// opens through File > Open, names its format in the title, takes an edit
// and saves it in the same format and compression, and opens again with the
// edit; another emulator's state or a damaged container is refused with the
// core's reason in one message, and the window stays as it was. A damaged
// compressed backup is listed with the core's reason too.
#include "file_test_support.h"

#include "state/store/backup_store.h"
#include "state/formats/state_decoder.h"
#include "state/formats/load_state.h"
#include "state/formats/state_diff.h"
#include "ui/editor/save_state_document.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace editor_test;
using namespace file_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixed start of every expected title: the tests build it as this caption, " - ", the file name
// and the row's format suffix, with " (saved)" added only right after a save.
const QString kCaption = QStringLiteral("Quelmar Save State Editor v1.0");

// Joins QUELMAR_REAL_STATES, "/" and relativePath, and reads the whole file into a byte vector.
Bytes realState(const char* relativePath)
{
    return quelmar::fixture::readBytes(std::string(QUELMAR_REAL_STATES) + "/" + relativePath);
}

// One row of openEditSaveReopen: the fixture to copy, then the format name and compression that
// loadState must report for the saved file, and the suffix the window adds to its title.
struct FormatCase {
    const char* name;
    const char* file; ///< under tests/data/states/, or the shared set's folder
    const char* format;
    quelmar::Compression compression;
    const char* title; ///< what the title adds after the file name
    bool shared = false; ///< in the shared set of real states beside the project
};

// Each entry becomes one data row of openEditSaveReopen, named by its first member. The plain and
// rzip copies of the same bsnes-mercury state check that a save keeps the compression as well as
// the format. Only the last row reads from the shared folder.
const FormatCase kFormats[] = {
    {"RetroArch bsnes-mercury", "retroarch/ra114_bsnes-mercury-balanced_rom.state",
     "retroarch+bsnes-mercury-balanced", quelmar::Compression::None, " [retroarch+bsnes-mercury-balanced]"},
    {"RetroArch bsnes-mercury rzip", "retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state",
     "retroarch+bsnes-mercury-balanced", quelmar::Compression::Rzip, " [retroarch+bsnes-mercury-balanced (rzip)]"},
    {"RetroArch Snes9x", "snes9x/ejs-ra121-snes9x_rom.state", "retroarch+snes9x", quelmar::Compression::None,
     " [retroarch+snes9x]"},
    {"Snes9x freeze", "snes9x/snes9x_rom.frz", "snes9x", quelmar::Compression::None, " [snes9x]"},
    {"mednafen snes_faust gzip", "mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0",
     "mednafen+snes_faust", quelmar::Compression::Gzip, " [mednafen+snes_faust (gzip)]"},
    {"mednafen snes gzip", "mednafen/mednafen-snes_rom.d2f640df6db6e0bc0f9b1d36b51b6fa1.mca", "mednafen+snes",
     quelmar::Compression::Gzip, " [mednafen+snes (gzip)]"},
    {"Mesen 2", "mesen/mesen2_rom_echo.mss", "mesen2", quelmar::Compression::Mesen2, " [mesen2]", true},
};

// Rows marked shared resolve under QUELMAR_SHARED_STATES, and all others under
// QUELMAR_REAL_STATES.
std::string statePath(const FormatCase& format)
{
    return std::string(format.shared ? QUELMAR_SHARED_STATES : QUELMAR_REAL_STATES) + "/" + format.file;
}

// Takes the bytes by value and overwrites them from offset `at` with text. std::copy does not grow
// the vector, so at + text.size() must not pass its end. For example, put(Bytes(300000, 0), 0,
// "MSS") yields three letters followed by zeros.
Bytes put(Bytes bytes, std::size_t at, std::string_view text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Keeps the first size / 2 bytes, rounding down, so a 1001-byte file becomes 500 bytes.
Bytes cutToHalf(Bytes bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// make builds the bytes when the test runs, not at start-up. The test checks reasonPart against
// loadState's own reason before it opens the file in the window, so the core's wording and the
// window's message box are checked separately.
struct RefusedCase {
    const char* name;
    const char* fileName;
    Bytes (*make)();
    const char* reasonPart; ///< what the core's reason must say, so that it names the file's kind
};

// The first two rows are 300000 zero bytes with only a leading signature. The third writes "XYZ1"
// at offset 16 of a real RetroArch state. The last three halve real rzip, gzip and freeze states.
const RefusedCase kRefused[] = {
    {"Mesen state", "game.mss", [] { return put(Bytes(300000, 0), 0, "MSS"); }, "a Mesen save state"},
    {"Zstandard file named like a slot", "game.zst",
     [] { return put(Bytes(300000, 0), 0, std::string_view("\x28\xB5\x2F\xFD", 4)); },
     "a Zstandard-compressed file"},
    {"RetroArch state of another core", "game.state",
     [] { return put(realState("retroarch/ra114_bsnes-mercury-balanced_rom.state"), 16, "XYZ1"); },
     "from a core this editor does not know"},
    {"rzip cut short", "game.state",
     [] { return cutToHalf(realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state")); },
     "runs past the end of the file"},
    {"gzip cut short", "game.mc0",
     [] { return cutToHalf(realState("mednafen/mednafen-snes_faust_rom.9b7865bea3d3161f69bac73f3d7713eb.mc0")); },
     "damaged or cut short"},
    {"Snes9x freeze cut short", "game.frz", [] { return cutToHalf(realState("snes9x/snes9x_rom.frz")); },
     "runs past the end"},
};

// Looks the field up by name and aborts the run with qFatal instead of returning null, so the
// address checks can use the reference directly.
const quelmar::Field& field(const char* name)
{
    const quelmar::Field* found = quelmar::findFieldByName(name);
    if (!found)
        qFatal("no field %s", name);
    return *found;
}

// Scans the decoded fields in order and returns the first one whose name matches. qFatal aborts
// when no field matches, so the trailing -1 only satisfies the compiler.
std::int64_t valueOf(const quelmar::StateValues& values, const char* name)
{
    for (const quelmar::FieldValue& value : values.fields) {
        if (value.field->name == name)
            return value.value;
    }
    qFatal("no value for %s", name);
    return -1;
}

// A value the field does not hold yet.
std::int64_t otherValue(std::int64_t loaded, std::int64_t wanted)
{
    // The result never equals loaded: with loaded 77 and wanted 77 it gives 78, and with loaded 5
    // it gives 77. The save therefore always has a real edit to write.
    return loaded == wanted ? wanted + 1 : wanted;
}

// Lists every entry, hidden and system ones included but not "." and "..", so a temporary file
// left by a save would show up.
QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Every test function gets a new shown window from init. cleanup drops the window first and then
// empties both the test folder and privateDataHome, so no file or backup carries over to the next
// data row.
class EmulatorStatesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A QTemporaryDir that could not be created has no usable path, so the test stops at once.
        QVERIFY(m_dir.isValid());
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        emptyFolder(m_dir.path());
        emptyFolder(privateDataHome.path());
    }

    void openEditSaveReopen_data()
    {
        // Each row carries only its index into kFormats.
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(kFormats); ++i)
            QTest::newRow(kFormats[i].name) << static_cast<int>(i);
    }

    void openEditSaveReopen()
    {
        QFETCH(int, row);
        const FormatCase& format = kFormats[row];
        // Only the last path component is kept, so the copy sits directly in m_dir and the title
        // shows just that name.
        const QString name = QFileInfo(QString::fromLatin1(format.file)).fileName();
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(QString::fromStdString(statePath(format))))
            QSKIP("the shared states are not beside the project");
        // The untouched copy is decoded twice, once for field values and once for raw game memory.
        // These give the baselines that the saved file is compared with.
        quelmar::fixture::writeBytes(local(path), quelmar::fixture::readBytes(statePath(format)));
        const quelmar::LoadResult before = quelmar::loadState(local(path));
        QVERIFY2(before.ok(), before.error->reason.c_str());
        const quelmar::GameMemoryResult memoryBefore = quelmar::readGameMemory(local(path));
        QVERIFY(memoryBefore.ok());

        {
            // The catcher is given choose(path) for the dialog that File > Open raises. Exactly
            // one modal may appear, so no error box followed the dialog.
            ModalCatcher catcher({choose(path)});
            menuAction(m_window.get(), "mnuFileOpen")->trigger();
            QVERIFY2(catcher.seen().size() == 1, qPrintable(catcher.describe()));
        }
        QCOMPARE(m_window->currentFile(), path);
        QCOMPARE(shownTitle(m_window.get()), kCaption + QStringLiteral(" - ") + name + QLatin1String(format.title));

        // The targets are 77 for the level and 1234567 for gold, each nudged by one if the state
        // already holds that value.
        const std::int64_t level = otherValue(valueOf(before.values, "char1.level"), 77);
        const std::int64_t gold = otherValue(valueOf(before.values, "gold"), 1234567);
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QString::number(level));
        setFieldText(m_window.get(), QStringLiteral("txtGP"), QString::number(gold));
        QVERIFY(m_window->isWindowModified());
        {
            // This catcher has no prepared answers, and saving must raise no modal at all: no file
            // dialog and no error box.
            ModalCatcher catcher;
            menuAction(m_window.get(), "mnuFileSave")->trigger();
            QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        }
        QVERIFY(!m_window->isWindowModified());
        QCOMPARE(shownTitle(m_window.get()),
                 kCaption + QStringLiteral(" - ") + name + QLatin1String(format.title) + QStringLiteral(" (saved)"));

        // Decoding the saved file checks that the name, the compression and the whole format
        // descriptor all equal those loaded before the edit.
        const quelmar::LoadResult after = quelmar::loadState(local(path));
        QVERIFY2(after.ok(), after.error->reason.c_str());
        QCOMPARE(after.format.name, std::string(format.format));
        QVERIFY(after.format.compression == format.compression);
        QVERIFY(after.format == before.format);
        QCOMPARE(valueOf(after.values, "char1.level"), level);
        QCOMPARE(valueOf(after.values, "gold"), gold);
        // changedFields must report exactly these two names, in this order, because QCOMPARE on
        // lists compares element by element.
        QStringList changed;
        for (const quelmar::FieldChange& change : quelmar::changedFields(before.values, after.values))
            changed << QString::fromStdString(change.field->name);
        QCOMPARE(changed, QStringList({"char1.level", "gold"}));
        // Nothing else in the game memory moved, and a compressed save left
        // no temporary file beside the state.
        const quelmar::GameMemoryResult memoryAfter = quelmar::readGameMemory(local(path));
        QVERIFY(memoryAfter.ok());
        QCOMPARE(memoryAfter.memory.size(), memoryBefore.memory.size());
        // Every address outside the two fields' ranges, from address up to but not including
        // end(), must keep its old byte. The first byte that differs fails the test and reports
        // its address in hexadecimal.
        for (std::size_t address = 0; address < memoryAfter.memory.size(); ++address) {
            const auto inside = [&](const quelmar::Field& f) {
                return static_cast<int>(address) >= f.address && static_cast<int>(address) < f.end();
            };
            if (!inside(field("char1.level")) && !inside(field("gold")) &&
                memoryAfter.memory[address] != memoryBefore.memory[address])
                QFAIL(qPrintable(QStringLiteral("game memory changed at 0x%1").arg(address, 0, 16)));
        }
        // After a compressed save, the folder must hold only the state file itself.
        QCOMPARE(filesIn(m_dir), QStringList{name});

        // Opened again in a new window, the file shows the edit and the same format.
        m_window = shownWindow();
        // The file is opened directly this time, not through the menu. A plain open shows the
        // title without " (saved)".
        QVERIFY(m_window->openFile(path));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), QString::number(level));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QString::number(gold));
        QCOMPARE(shownTitle(m_window.get()), kCaption + QStringLiteral(" - ") + name + QLatin1String(format.title));
    }

    // Each row carries only its index into kRefused.
    void refusedWithTheCoresReason_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(kRefused); ++i)
            QTest::newRow(kRefused[i].name) << static_cast<int>(i);
    }

    // A refused file leaves the open one, and the user's edits, as they were.
    void refusedWithTheCoresReason()
    {
        QFETCH(int, row);
        const RefusedCase& refused = kRefused[row];
        // A valid freeze is opened and txtPow_0 is set to 7 before the refused open, so any change
        // the refusal made to the window or the edit would show in the snapshot.
        const QString open = m_dir.filePath(QStringLiteral("open.frz"));
        quelmar::fixture::writeBytes(local(open), realState("snes9x/snes9x_rom.frz"));
        QVERIFY(m_window->openFile(open));
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("7"));
        const QString path = m_dir.filePath(QLatin1String(refused.fileName));
        const Bytes bytes = refused.make();
        quelmar::fixture::writeBytes(local(path), bytes);
        // The core must refuse the bytes on its own, and its reason must contain reasonPart; that
        // reason is the text the message box must repeat.
        const quelmar::LoadResult core = quelmar::loadState(local(path));
        QVERIFY(!core.ok());
        QVERIFY2(core.error->reason.find(refused.reasonPart) != std::string::npos, core.error->reason.c_str());
        // The snapshot is taken after the edit and just before the refused open, so differences()
        // compares the window across the refusal alone.
        const Snapshot before = snapshot(m_window.get());

        ModalCatcher catcher;
        QVERIFY(!m_window->openFile(path));

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        // For the reason "runs past the end of the file", the informative text is the native path,
        // a blank line, and then "Runs past the end of the file.": the first letter is raised and
        // a full stop is added.
        QCOMPARE(box.text, QStringLiteral("Could not open %1.").arg(QLatin1String(refused.fileName)));
        const QString reason = QString::fromStdString(core.error->reason);
        QCOMPARE(box.informativeText, QDir::toNativeSeparators(path) + QStringLiteral("\n\n") +
                                          reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.'));
        const QStringList changed = differences(before, snapshot(m_window.get()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        // The refused file on disk must still hold exactly the bytes written to it.
        QVERIFY(quelmar::fixture::readBytes(local(path)) == bytes);
    }

    void backupListSaysWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("problem"); ///< what the list says of it; empty when it shows its values
        // Every row is built from the same real rzip state, so the intact row's backup equals the
        // file that the test opens.
        const Bytes rzip = realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state");
        const auto bytes = [](const Bytes& b) {
            return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        };
        QTest::newRow("intact") << bytes(rzip) << QString();
        // The core's own words for the damage: "... runs past the end of the file".
        const std::string cutShort = quelmar::decodeState(cutToHalf(rzip)).refusal;
        QVERIFY(cutShort.find("runs past the end of the file") != std::string::npos);
        QTest::newRow("rzip cut short") << bytes(cutToHalf(rzip)) << QString::fromStdString(cutShort);
        // Holds 5000 zero bytes with the 28-byte header literal written at the front; the list
        // must call it too short instead of naming a container fault.
        QByteArray shortZsnes(5000, '\0');
        shortZsnes.replace(0, 28, QByteArray("ZSNES Save State File V143\x1A\x8F", 28));
        QTest::newRow("short ZSNES state") << shortZsnes << QStringLiteral("It is too short for a save state.");
        // Without the header it is no ZSNES state at all, and the core says so.
        const std::string unknown = quelmar::decodeState(Bytes(5000, 0)).refusal;
        QVERIFY(unknown.find("no save-state signature") != std::string::npos);
        QTest::newRow("no signature") << QByteArray(5000, '\0') << QString::fromStdString(unknown);
    }

    // A backup whose values cannot be shown says why: for a damaged
    // container, the core's reason rather than "too short".
    void backupListSaysWhatIsWrong()
    {
        QFETCH(QByteArray, backup);
        QFETCH(QString, problem);
        const QString path = m_dir.filePath(QStringLiteral("game.state"));
        // The intact rzip state is the open file in every row, and the row's bytes are only the
        // kept backup.
        quelmar::fixture::writeBytes(local(path), realState("retroarch/ra114_bsnes-mercury-balanced_rom.rzip.state"));
        QVERIFY(m_window->openFile(path));
        quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
        // keep's result must be empty, that is, storing the backup reported no error.
        QVERIFY(!store.keep(local(path), Bytes(backup.begin(), backup.end())));

        std::optional<quelmar::FileError> unusable;
        // unusable is an out-parameter and must stay empty; a single backup's trouble comes back
        // in its own problem string instead.
        const std::vector<BackupChoice> choices = m_window->document()->backups(unusable);
        QVERIFY(!unusable);

        // There must be exactly one choice with no changes. For the intact row the backup matches
        // the open file, and for the damaged rows nothing could be decoded.
        QCOMPARE(choices.size(), std::size_t{1});
        QCOMPARE(choices.front().problem, problem);
        QCOMPARE(choices.front().changes.empty(), true);
    }

private:
    // The working folder shared by all tests of the class; cleanup empties it but does not remove
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(EmulatorStatesTest)
#include "emulator_states_test.moc"
