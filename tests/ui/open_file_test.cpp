// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The open file as the user lives with it: the unsaved-edits mark and the
// question before leaving them, a file the emulator saved again meanwhile,
// Save As, a read-only file, restoring a backup, a dropped file, and the
// termination signals that wait for the event loop.
#include "file_test_support.h"

#include "state/store/backup_store.h"
#include "ui/editor/character_page.h"
#include "ui/editor/save_state_document.h"
#include "ui/editor/tab_strip.h"
#include "state/os/signal_hold.h"
#include "ui/editor/termination_signals.h"

#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor_test;
using namespace file_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes withBytesAt(Bytes bytes, int position, std::initializer_list<std::uint8_t> values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + (position - 1));
    return bytes;
}

// The sample with enemy 2 already marked killed, as a save would leave it.
Bytes withEnemyTwoKilled()
{
    return withBytesAt(quelmar::fixture::sampleStateBytes(), 11059, {0x40, 0x00});
}

Bytes withItemStorageFilled()
{
    Bytes bytes = quelmar::fixture::sampleStateBytes();
    for (int code = 1; code <= 255; ++code) {
        bytes[static_cast<std::size_t>(22547 + 2 * (code - 1))] = static_cast<std::uint8_t>(code);
        bytes[static_cast<std::size_t>(22548 + 2 * (code - 1))] = 99;
    }
    return bytes;
}

// Changes a file as an emulator saving the slot again does: a new file
// renamed over the old one.
void replaceByRename(const QString& path, const Bytes& bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    quelmar::fixture::writeBytes(local(fresh), bytes);
    QVERIFY(::rename(local(fresh).c_str(), local(path).c_str()) == 0);
}

// Makes a file that nobody may write, not even the superuser the tests may
// run as; false when the file system cannot.
bool makeUnwritable(const QString& path, bool unwritable)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, unwritable ? QFile::ReadOwner : (QFile::ReadOwner | QFile::WriteOwner));
    const int fd = ::open(local(path).c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

// Chooses a file that exists in the Save As dialog and answers Yes when the
// dialog asks, in a box of its own, whether to replace it.
ModalCatcher::Answer chooseReplacing(const QString& path)
{
    return [path](QWidget* modal) {
        // The question comes up inside the dialog's accept(), so it is
        // answered from a timer of its own.
        auto* answer = new QTimer(modal);
        QObject::connect(answer, &QTimer::timeout, answer, [answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click();
                answer->stop();
            }
        });
        answer->start(5);
        choose(path)(modal);
    };
}

// Ways of editing the window, each changing what a save would write or not.
enum class Edit {
    Nothing,
    Level,
    LevelWrittenOtherwise,
    LevelAndBack,
    RefusedText,
    Spell,
    SpellSameEntry,
    MaxExperience,
    KillEnemy2,
    ItemStorage,
};

struct ModifiedCase {
    const char* name;
    Edit edit;
    Bytes (*file)(); ///< the file opened
    bool modified;
};

const ModifiedCase kModifiedCases[] = {
    {"nothing", Edit::Nothing, quelmar::fixture::sampleStateBytes, false},
    {"level", Edit::Level, quelmar::fixture::sampleStateBytes, true},
    {"level written as 042", Edit::LevelWrittenOtherwise, quelmar::fixture::sampleStateBytes, false},
    {"level changed and back", Edit::LevelAndBack, quelmar::fixture::sampleStateBytes, false},
    {"text that cannot be saved", Edit::RefusedText, quelmar::fixture::sampleStateBytes, true},
    {"spell", Edit::Spell, quelmar::fixture::sampleStateBytes, true},
    {"spell's own entry typed", Edit::SpellSameEntry, quelmar::fixture::sampleStateBytes, false},
    {"max experience", Edit::MaxExperience, quelmar::fixture::sampleStateBytes, true},
    {"kill enemy 2", Edit::KillEnemy2, quelmar::fixture::sampleStateBytes, true},
    // A ticked request is an unsaved change even where the file holds its bytes.
    {"kill enemy 2 already killed", Edit::KillEnemy2, withEnemyTwoKilled, true},
    {"item storage", Edit::ItemStorage, quelmar::fixture::sampleStateBytes, true},
    {"item storage already full", Edit::ItemStorage, withItemStorageFilled, true},
};

void apply(EditorWindow* window, Edit edit)
{
    switch (edit) {
    case Edit::Nothing:
        break;
    case Edit::Level:
        setFieldText(window, QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        break;
    case Edit::LevelWrittenOtherwise:
        setFieldText(window, QStringLiteral("txtLevel_0"), QStringLiteral("042"));
        break;
    case Edit::LevelAndBack:
        setFieldText(window, QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        setFieldText(window, QStringLiteral("txtLevel_0"), QStringLiteral("42"));
        break;
    case Edit::RefusedText:
        setFieldText(window, QStringLiteral("txtLevel_0"), QStringLiteral("abc"));
        break;
    case Edit::Spell:
        setFieldText(window, QStringLiteral("cboMagic1_0"), QStringLiteral("2-Fire 2"));
        break;
    case Edit::SpellSameEntry:
        setFieldText(window, QStringLiteral("cboMagic1_0"), QStringLiteral("1-"));
        break;
    case Edit::MaxExperience:
        window->characterPage(0)->maxExperienceBox()->setChecked(true);
        break;
    case Edit::KillEnemy2:
        control<QCheckBox>(window, QStringLiteral("chkKill_1"))->setChecked(true);
        break;
    case Edit::ItemStorage:
        QTest::mouseClick(control<QPushButton>(window, QStringLiteral("Command1")), Qt::LeftButton);
        break;
    }
}

// How the user leaves the file, and what they answer when asked.
enum class Leave { ExitMenu, CloseBox, OpenMenu };
enum class Answer { None, Save, Discard, Cancel, SaveRefused };

struct LeaveCase {
    const char* name;
    Leave leave;
    Answer answer;
    bool asked;
    bool left;       ///< the window closed, or the open dialog came up
    bool fileSaved;
};

const LeaveCase kLeaveCases[] = {
    {"exit with nothing unsaved", Leave::ExitMenu, Answer::None, false, true, false},
    {"exit, save", Leave::ExitMenu, Answer::Save, true, true, true},
    {"exit, discard", Leave::ExitMenu, Answer::Discard, true, true, false},
    {"exit, cancel", Leave::ExitMenu, Answer::Cancel, true, false, false},
    {"exit, save refused", Leave::ExitMenu, Answer::SaveRefused, true, false, false},
    {"close box with nothing unsaved", Leave::CloseBox, Answer::None, false, true, false},
    {"close box, discard", Leave::CloseBox, Answer::Discard, true, true, false},
    {"close box, cancel", Leave::CloseBox, Answer::Cancel, true, false, false},
    {"open, save", Leave::OpenMenu, Answer::Save, true, true, true},
    {"open, cancel", Leave::OpenMenu, Answer::Cancel, true, false, false},
};

// The values a load shows for the sample, by control.
QString sampleText(const char* name)
{
    for (const quelmar::fixture::SampleValue& value : quelmar::fixture::sampleValues()) {
        if (fieldShownBy(QLatin1String(name))->name == value.name)
            return QString::fromUtf8(value.shownText.data(), static_cast<qsizetype>(value.shownText.size()));
    }
    return {};
}

} // namespace

class OpenFileTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_sample = m_dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(m_sample));
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        makeUnwritable(m_sample, false);
        emptyFolder(m_dir.path());
        emptyFolder(privateDataHome.path());
    }

    void modifiedFollowsWhatASaveWouldChange_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(kModifiedCases); ++i)
            QTest::newRow(kModifiedCases[i].name) << static_cast<int>(i);
    }

    // Modified exactly when a save now would change the file or a request
    // is ticked; a successful save clears the mark and says so in the title.
    void modifiedFollowsWhatASaveWouldChange()
    {
        QFETCH(int, row);
        const ModifiedCase& edit = kModifiedCases[row];
        quelmar::fixture::writeBytes(local(m_sample), edit.file());
        QVERIFY(m_window->openFile(m_sample));
        QVERIFY(!m_window->isWindowModified());

        apply(m_window.get(), edit.edit);

        QCOMPARE(m_window->isWindowModified(), edit.modified);
        QCOMPARE(shownTitle(m_window.get()),
                 QStringLiteral("Quelmar Save State Editor v1.0 - sample.zst") + (edit.modified ? "*" : ""));
        if (edit.edit == Edit::RefusedText)
            return;
        ModalCatcher catcher;
        QVERIFY2(m_window->saveFile(), qPrintable(catcher.describe()));
        QVERIFY(!m_window->isWindowModified());
        QCOMPARE(shownTitle(m_window.get()), QStringLiteral("Quelmar Save State Editor v1.0 - sample.zst (saved)"));
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("7"));
        QVERIFY(!shownTitle(m_window.get()).contains(QLatin1String("(saved)")));
    }

    void leavingAsksAboutUnsavedEdits_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(kLeaveCases); ++i)
            QTest::newRow(kLeaveCases[i].name) << static_cast<int>(i);
    }

    void leavingAsksAboutUnsavedEdits()
    {
        QFETCH(int, row);
        const LeaveCase& leave = kLeaveCases[row];
        QVERIFY(m_window->openFile(m_sample));
        if (leave.answer != Answer::None)
            setFieldText(m_window.get(), QStringLiteral("txtPow_0"),
                         leave.answer == Answer::SaveRefused ? QStringLiteral("70000") : QStringLiteral("999"));
        const Bytes before = quelmar::fixture::readBytes(local(m_sample));

        std::vector<ModalCatcher::Answer> answers;
        switch (leave.answer) {
        case Answer::None:
            break;
        case Answer::Save:
        case Answer::SaveRefused:
            answers.push_back(clickStandard(QMessageBox::Save));
            break;
        case Answer::Discard:
            answers.push_back(clickStandard(QMessageBox::Discard));
            break;
        case Answer::Cancel:
            answers.push_back(clickStandard(QMessageBox::Cancel));
            break;
        }
        ModalCatcher catcher(answers);
        switch (leave.leave) {
        case Leave::ExitMenu:
            menuAction(m_window.get(), "mnuFileExit")->trigger();
            break;
        case Leave::CloseBox:
            m_window->close();
            break;
        case Leave::OpenMenu:
            menuAction(m_window.get(), "mnuFileOpen")->trigger();
            break;
        }

        const QList<SeenModal>& seen = catcher.seen();
        QCOMPARE(!seen.isEmpty() && seen.front().text.startsWith(QLatin1String("Save the changes to sample.zst")),
                 leave.asked);
        if (leave.leave == Leave::OpenMenu)
            QCOMPARE(!seen.isEmpty() && seen.back().className == QLatin1String("QFileDialog"), leave.left);
        else
            QCOMPARE(!m_window->isVisible(), leave.left);
        const Bytes after = quelmar::fixture::readBytes(local(m_sample));
        QCOMPARE(after != before, leave.fileSaved);
        if (!leave.left && leave.answer != Answer::None)
            QVERIFY(m_window->isWindowModified());
    }

    void aFileChangedOnDiskIsAskedAboutAtSave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fileLevel");
        QTest::addColumn<QString>("fileGold");
        QTest::addColumn<QString>("shownLevel");
        QTest::addColumn<QString>("shownGold");
        // The window loaded level 42 and gold 9999999, the user typed level
        // 43, then the emulator saved gold 5.
        QTest::newRow("cancel") << QString() << "42" << "5" << "43" << "9999999";
        QTest::newRow("reload") << "reloadButton" << "42" << "5" << "42" << "5";
        QTest::newRow("overwrite") << "overwriteButton" << "43" << "9999999" << "43" << "9999999";
        QTest::newRow("write only my changes") << "writeMineButton" << "43" << "5" << "43" << "5";
    }

    void aFileChangedOnDiskIsAskedAboutAtSave()
    {
        QFETCH(QString, button);
        QFETCH(QString, fileLevel);
        QFETCH(QString, fileGold);
        QFETCH(QString, shownLevel);
        QFETCH(QString, shownGold);
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        quelmar::fixture::writeBytes(local(m_sample),
                                     withBytesAt(quelmar::fixture::sampleStateBytes(), 10732, {5, 0, 0, 0}));

        bool writeMineIsDefault = false;
        ModalCatcher catcher({[&](QWidget* modal) {
            auto* question = qobject_cast<QMessageBox*>(modal);
            writeMineIsDefault = question && question->defaultButton()
                                 && question->defaultButton()->objectName() == QLatin1String("writeMineButton");
            clickButton(button)(modal);
        }});
        const bool saved = m_window->saveFile();

        QCOMPARE(saved, button == QLatin1String("overwriteButton") || button == QLatin1String("writeMineButton"));
        QVERIFY(writeMineIsDefault);
        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QCOMPARE(box.text, QStringLiteral("sample.zst was changed by another program since you opened it."));
        QVERIFY2(box.informativeText.contains(QStringLiteral("Battle - Gold Pieces: 9999999 → 5")),
                 qPrintable(box.informativeText));
        quelmar::LoadResult now = quelmar::loadState(local(m_sample));
        QCOMPARE(QString::number(*now.values.valueOf("char1.level")), fileLevel);
        QCOMPARE(QString::number(*now.values.valueOf("gold")), fileGold);
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), shownLevel);
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), shownGold);
        if (button == QLatin1String("writeMineButton")) {
            // Only the level's byte changed, and the title says how.
            QCOMPARE(offsetList(changedOffsets(withBytesAt(quelmar::fixture::sampleStateBytes(), 10732, {5, 0, 0, 0}),
                                               quelmar::fixture::readBytes(local(m_sample)))),
                     offsetList({10709}));
            QVERIFY2(shownTitle(m_window.get()).endsWith(QStringLiteral("(wrote only your changes; the file's newer "
                                                                        "values stay)")),
                     qPrintable(shownTitle(m_window.get())));
        }
    }

    // A file whose every field changed is named in ten lines and a count.
    void manyChangesOnDiskAreCounted()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        Bytes changed = quelmar::fixture::sampleStateBytes();
        for (const quelmar::Field* field : quelmar::loadOrder())
            changed[static_cast<std::size_t>(field->offset())] ^= 0x01;
        quelmar::fixture::writeBytes(local(m_sample), changed);

        ModalCatcher catcher;
        QVERIFY(!m_window->saveFile());
        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QVERIFY2(box.informativeText.contains(QStringLiteral("\nand 44 more\n")), qPrintable(box.informativeText));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == changed);
    }

    // With nothing unsaved the window follows the file, also when it is
    // replaced by renaming a new file over it, again and again.
    void followsTheFileWhileNothingIsUnsaved()
    {
        QVERIFY(m_window->openFile(m_sample));
        const Bytes sample = quelmar::fixture::sampleStateBytes();
        quelmar::fixture::writeBytes(local(m_sample), withBytesAt(sample, 10732, {5, 0, 0, 0}));
        QTRY_COMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QStringLiteral("5"));
        replaceByRename(m_sample, withBytesAt(sample, 10732, {6, 0, 0, 0}));
        QTRY_COMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QStringLiteral("6"));
        replaceByRename(m_sample, withBytesAt(sample, 10732, {7, 0, 0, 0}));
        QTRY_COMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QStringLiteral("7"));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!shownTitle(m_window.get()).contains(QLatin1String("changed on disk")));
    }

    // With unsaved edits the window keeps them and says the file changed.
    void notesAChangeOnDiskBesideUnsavedEdits()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        replaceByRename(m_sample, withBytesAt(quelmar::fixture::sampleStateBytes(), 10732, {5, 0, 0, 0}));
        QTRY_VERIFY(shownTitle(m_window.get()).endsWith(QLatin1String("sample.zst* (changed on disk)")));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), QStringLiteral("43"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), sampleText("txtGP"));
    }

    // Save As copies the file and saves the edits into the copy, which the
    // window then edits; the original stays as it was.
    void saveAsSavesIntoACopy()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        const QString copy = m_dir.filePath(QStringLiteral("copy.zs2"));

        ModalCatcher catcher({choose(copy)});
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(catcher.seen().front().objectName, QStringLiteral("saveAsDialog"));
        QCOMPARE(m_window->currentFile(), copy);
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == quelmar::fixture::sampleStateBytes());
        QVERIFY(quelmar::fixture::readBytes(local(copy)) ==
                withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {43}));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(shownTitle(m_window.get()).startsWith(QLatin1String("Quelmar Save State Editor v1.0 - copy.zs2")));
    }

    void saveAsOverAFileKeepsItsBackup_data()
    {
        QTest::addColumn<bool>("storeBlocked");
        QTest::addColumn<QString>("button"); // the answer to "save without a backup?"; empty: Cancel
        QTest::addColumn<bool>("saved");
        QTest::newRow("kept in its own history") << false << QString() << true;
        QTest::newRow("no backup possible, saved without") << true << "saveWithoutBackupButton" << true;
        QTest::newRow("no backup possible, cancelled") << true << QString() << false;
    }

    // Save As onto an existing save state keeps the file it replaces in that
    // file's own history first, then the copy before the edits are saved into
    // it, as a save does; when no backup can be kept it asks, as a save does,
    // and a cancel writes nothing.
    void saveAsOverAFileKeepsItsBackup()
    {
        QFETCH(bool, storeBlocked);
        QFETCH(QString, button);
        QFETCH(bool, saved);
        const QString other = m_dir.filePath(QStringLiteral("slot.zs1"));
        const Bytes otherBefore = withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {7});
        quelmar::fixture::writeBytes(local(other), otherBefore);
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        const QString blocked = privateDataHome.path() + QStringLiteral("/quelmar-editor");
        if (storeBlocked)
            quelmar::fixture::writeBytes(local(blocked), Bytes(1, 0));

        ModalCatcher catcher({chooseReplacing(other), clickButton(button)});
        menuAction(m_window.get(), "mnuFileSaveAs")->trigger();
        if (storeBlocked)
            QFile::remove(blocked);

        QCOMPARE(catcher.seen().size(), storeBlocked ? 2 : 1);
        if (storeBlocked)
            QCOMPARE(catcher.seen().at(1).text, QStringLiteral("No backup of slot.zs1 could be kept. Save without a backup?"));
        const quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
        const std::vector<quelmar::BackupEntry> backups = store.list(local(other)).entries;
        QCOMPARE(backups.size(), std::size_t(storeBlocked ? 0 : 2));
        if (!backups.empty()) {
            QVERIFY(store.read(backups.front()).bytes == quelmar::fixture::sampleStateBytes());
            QVERIFY(store.read(backups.back()).bytes == otherBefore);
        }
        QVERIFY(quelmar::fixture::readBytes(local(other)) ==
                (saved ? withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {43}) : otherBefore));
        QCOMPARE(m_window->currentFile(), saved ? other : m_sample);
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == quelmar::fixture::sampleStateBytes());
    }

    // A file nobody may write opens read-only and says so; Save explains and
    // offers Save As instead of failing.
    void aReadOnlyFileOffersSaveAs()
    {
        if (!makeUnwritable(m_sample, true))
            QSKIP("this file system cannot make a file unwritable for the superuser");
        QVERIFY(m_window->openFile(m_sample));
        QCOMPARE(shownTitle(m_window.get()), QStringLiteral("Quelmar Save State Editor v1.0 - sample.zst (read-only)"));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        const QString copy = m_dir.filePath(QStringLiteral("copy.zs2"));

        ModalCatcher catcher({clickButton(QStringLiteral("saveAsButton")), choose(copy)});
        QVERIFY(!m_window->saveFile());

        QCOMPARE(catcher.seen().size(), 2);
        QCOMPARE(catcher.seen().front().text, QStringLiteral("sample.zst cannot be saved in place."));
        QCOMPARE(m_window->currentFile(), copy);
        QVERIFY(quelmar::fixture::readBytes(local(copy)) ==
                withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {43}));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == quelmar::fixture::sampleStateBytes());
    }

    void aSaveThatCannotKeepItsBackupAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save without backup") << "saveWithoutBackupButton" << true;
        QTest::newRow("cancel") << QString() << false;
    }

    void aSaveThatCannotKeepItsBackupAsks()
    {
        QFETCH(QString, button);
        QFETCH(bool, saved);
        // The backups folder's place is taken by a file.
        quelmar::fixture::writeBytes(local(privateDataHome.path() + QStringLiteral("/quelmar-editor")), Bytes(1, 0));
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));

        ModalCatcher catcher({clickButton(button)});
        QCOMPARE(m_window->saveFile(), saved);

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QCOMPARE(box.text, QStringLiteral("No backup of sample.zst could be kept. Save without a backup?"));
        QCOMPARE(quelmar::fixture::readBytes(local(m_sample)) != quelmar::fixture::sampleStateBytes(), saved);
        QFile::remove(privateDataHome.path() + QStringLiteral("/quelmar-editor"));
    }

    void restoreBackupFromTheMenu_data()
    {
        QTest::addColumn<int>("chosenRow"); ///< -1 cancels the list
        QTest::addColumn<bool>("unsavedFirst");
        QTest::newRow("cancel") << -1 << false;
        QTest::newRow("the newest") << 0 << false;
        QTest::newRow("the oldest") << 1 << false;
        QTest::newRow("after saving unsaved edits") << 0 << true;
    }

    void restoreBackupFromTheMenu()
    {
        QFETCH(int, chosenRow);
        QFETCH(bool, unsavedFirst);
        // Two saves: level 43 over the sample, then 44 over that.
        QVERIFY(m_window->openFile(m_sample));
        for (const char* level : {"43", "44"}) {
            setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QLatin1String(level));
            QVERIFY(m_window->saveFile());
        }
        if (unsavedFirst)
            setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("45"));

        std::vector<ModalCatcher::Answer> answers;
        if (unsavedFirst)
            answers.push_back(clickStandard(QMessageBox::Save));
        answers.push_back([chosenRow](QWidget* modal) {
            auto* list = modal->findChild<QTreeWidget*>();
            if (!list || chosenRow < 0) {
                ModalCatcher::reject(modal);
                return;
            }
            list->setCurrentItem(list->topLevelItem(chosenRow));
            clickButton(QStringLiteral("restoreButton"))(modal);
        });
        ModalCatcher catcher(answers);
        menuAction(m_window.get(), "mnuFileRestoreBackup")->trigger();

        // Row 0 holds level 43 (before the second save), row 1 the sample;
        // with the edit saved first, row 0 holds 44.
        const QString levels[] = {unsavedFirst ? QStringLiteral("44") : QStringLiteral("43"), QStringLiteral("42")};
        const QString expected = chosenRow < 0 ? QStringLiteral("44") : levels[chosenRow];
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), expected);
        const quelmar::LoadResult now = quelmar::loadState(local(m_sample));
        QCOMPARE(QString::number(*now.values.valueOf("char1.level")), expected);
        QVERIFY(!m_window->isWindowModified());
        // Like a save, a restore says in the title that it is done, and with
        // which backup, as the list named it.
        const QRegularExpression restored(
            QStringLiteral(R"(^Quelmar Save State Editor v1\.0 - sample\.zst \(restored the backup of \d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\.\d+)?\)$)"));
        QCOMPARE(restored.match(shownTitle(m_window.get())).hasMatch(), chosenRow >= 0);

        // What the restore replaced is the newest backup, so the restore can
        // be undone too; a cancelled one replaced nothing and kept nothing.
        const std::uint8_t replaced = chosenRow < 0 ? 43 : unsavedFirst ? 45 : 44;
        const quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
        const std::vector<quelmar::BackupEntry> backups = store.list(local(m_sample)).entries;
        QVERIFY(!backups.empty());
        QVERIFY2(store.read(backups.front()).bytes == withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {replaced}),
                 "the newest backup is not the file the restore replaced");
    }

    // The list marks the backup that holds the file as it was first opened
    // in this window, counts the bytes it differs in besides the shown
    // values (here the item storage a save filled), and has the newest
    // backup chosen, Restore ready.
    void restoreListMarksTheFirstOpenedFile()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        m_window->tabStrip()->setSelectedTab(3);
        QTest::mouseClick(control<QPushButton>(m_window.get(), QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(m_window->saveFile());
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("44"));
        QVERIFY(m_window->saveFile());
        // Opening it again later is not a first opening.
        QVERIFY(m_window->openFile(m_sample));

        // The sample's item storage against the filled one, byte by byte.
        const Bytes sample = quelmar::fixture::sampleStateBytes();
        const Bytes now = quelmar::fixture::readBytes(local(m_sample));
        int itemBytes = 0;
        for (int i = quelmar::kItemStoragePosition - 1; i < quelmar::kLastItemStoragePosition; ++i)
            itemBytes += sample.at(static_cast<std::size_t>(i)) != now.at(static_cast<std::size_t>(i)) ? 1 : 0;
        QVERIFY(itemBytes > 0);

        QStringList rows;
        bool restoreReady = false;
        ModalCatcher catcher({[&](QWidget* modal) {
            auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("backupList"));
            for (int row = 0; list && row < list->topLevelItemCount(); ++row)
                rows << (list->topLevelItem(row)->text(1).endsWith(QLatin1String(" (as first opened)"))
                             ? QStringLiteral("(as first opened)|")
                             : QStringLiteral("|"))
                            + list->topLevelItem(row)->text(2);
            auto* restore = modal->findChild<QPushButton*>(QStringLiteral("restoreButton"));
            restoreReady = list && restore && restore->isEnabled() && list->currentItem() == list->topLevelItem(0);
            ModalCatcher::reject(modal);
        }});
        menuAction(m_window.get(), "mnuFileRestoreBackup")->trigger();

        QVERIFY2(catcher.seen().size() == 1, qPrintable(catcher.describe()));
        QVERIFY(restoreReady);
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("|Character 1 - Level: 43 \u2192 44"),
                           QStringLiteral("(as first opened)|Character 1 - Level: 42 \u2192 44; and %1 other bytes")
                               .arg(itemBytes),
                       }));
    }

    // A save state dropped on the window opens as File > Open would; the
    // requests ticked for the last file do not carry over.
    void aDroppedFileOpensWithoutTheLastFilesRequests()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.zs1"));
        quelmar::fixture::writeBytes(local(other), withBytesAt(quelmar::fixture::sampleStateBytes(), 10710, {7}));
        QVERIFY(m_window->openFile(m_sample));
        control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_1"))->setChecked(true);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        ModalCatcher catcher({clickStandard(QMessageBox::Discard)});
        QApplication::sendEvent(m_window.get(), &drop);

        QTRY_COMPARE(m_window->currentFile(), other);
        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), QStringLiteral("7"));
        QVERIFY(!control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_1"))->isChecked());
        QVERIFY(!m_window->isWindowModified());
    }

    // A termination signal waits, blocked, until the event loop reads it.
    void terminationSignalsArriveInTheEventLoop()
    {
        quelmar::blockTerminationSignals();
        TerminationSignals listener;
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &TerminationSignals::received);
        QCOMPARE(::pthread_kill(::pthread_self(), SIGTERM), 0);
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.front().front().toInt(), SIGTERM);
    }

private:
    QTemporaryDir m_dir;
    QString m_sample;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(OpenFileTest)
#include "open_file_test.moc"
