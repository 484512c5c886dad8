// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a save state: every control shows the stored value, nothing else
// in the window moves, and a file that can't be loaded is reported once and
// changes nothing.
#include "file_test_support.h"

#include "ui/editor/character_page.h"
#include "ui/editor/limited_line_edit.h"
#include "ui/editor/reversible_scroll_bar.h"
#include "ui/editor/spell_pane.h"
#include "ui/editor/tab_strip.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace editor_test;
using namespace file_test;

namespace {

const QString kCaption = QStringLiteral("Quelmar Save State Editor v1.0");

// What each spell slot of the sample shows: the entry of its code, or
// the code and "Unknown" for codes 0, 8, 64, 200 and 255, which have none.
const char* const kCharacter1Spells[16] = {
    "1-Fire 1",  "7-Laser 3", "12-F Bird", "17-Thnder 2", "21-Petrify", "36-Legus", "40-Vacuum1", "41-Vacuum2",
    "45-Purify", "47-Revive2", "55-Poison", "56-Hail",    "65-Poison",  "66-Hail",  "0-Unknown",  "8-Unknown",
};
const char* const kCharacter2Spells[16] = {
    "24-Heal 1", "64-Unknown", "200-Unknown", "255-Unknown",    "2-Fire 2",    "3-Ice 1",     "4-Ice 2",   "5-Laser 1",
    "6-Laser 2", "13-F Ball", "14-Blzrd 1", "15-Blzrd 2", "16-Thnder 1", "22-Defnse 1", "23-Defnse 2", "25-Heal 2",
};

// The ways a file can fail to load, and the shortest one that loads.
enum class Target {
    Missing,
    Folder,
    FolderWithSlash,
    FileWithSlash,
    NamedPipe,
    Empty,
    OneByteShort,
    Shortest,
    NoReadPermission,
    DanglingLink,
};

struct FailureCase {
    const char* name;
    Target target;
    const char* reason; // part of the informative text; empty when the file loads
};

const FailureCase kFailures[] = {
    {"missing file", Target::Missing, "No such file or directory."},
    {"folder", Target::Folder, "It is not a regular file."},
    {"folder with a slash at the end", Target::FolderWithSlash, "It is not a regular file."},
    {"file with a slash at the end", Target::FileWithSlash, "Not a directory."},
    {"named pipe", Target::NamedPipe, "It is not a regular file."},
    {"empty file", Target::Empty, "The file is 0 bytes long, too short for a save state (at least 11161 bytes)."},
    {"one byte short", Target::OneByteShort,
     "The file is 11160 bytes long, too short for a save state (at least 11161 bytes)."},
    {"no read permission", Target::NoReadPermission, "Permission denied."},
    {"link to nothing", Target::DanglingLink, "No such file or directory."},
    {"shortest loadable file", Target::Shortest, ""},
};

// Makes the file a case names; returns its path.
QString makeTarget(const QTemporaryDir& dir, Target target)
{
    const QString path = dir.filePath(QStringLiteral("target.zst"));
    auto sampleCut = [&](std::size_t size) {
        std::vector<std::uint8_t> bytes = quelmar::fixture::sampleStateBytes();
        bytes.resize(size);
        quelmar::fixture::writeBytes(local(path), bytes);
    };
    switch (target) {
    case Target::Missing:
        break;
    case Target::Folder:
        QDir(dir.path()).mkdir(QStringLiteral("target.zst"));
        break;
    case Target::FolderWithSlash:
        QDir(dir.path()).mkdir(QStringLiteral("target.zst"));
        return path + QLatin1Char('/');
    case Target::FileWithSlash:
        quelmar::fixture::writeSampleState(local(path));
        return path + QLatin1Char('/');
    case Target::NamedPipe:
        if (::mkfifo(local(path).c_str(), 0600) != 0)
            qFatal("mkfifo failed");
        break;
    case Target::Empty:
        sampleCut(0);
        break;
    case Target::OneByteShort:
        sampleCut(quelmar::kLastLoadedPosition - 1);
        break;
    case Target::Shortest:
        sampleCut(quelmar::kLastLoadedPosition);
        break;
    case Target::NoReadPermission:
        quelmar::fixture::writeSampleState(local(path));
        ::chmod(local(path).c_str(), 0);
        break;
    case Target::DanglingLink:
        if (::symlink(local(dir.filePath(QStringLiteral("gone.zst"))).c_str(), local(path).c_str()) != 0)
            qFatal("symlink failed");
        break;
    }
    return path;
}

// Every field control of the window, in the order a load fills them.
QStringList fieldControlNames()
{
    QStringList names;
    for (const quelmar::Field* field : quelmar::loadOrder())
        names << QString::fromStdString(field->objectName());
    return names;
}

} // namespace

class LoadTest : public QObject {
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
        emptyFolder(m_dir.path());
    }

    void sampleFillsEveryControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        // Level 255 of Character 2 is wider than the box's typing limit of
        // two characters and still shows in full.
        for (const quelmar::fixture::SampleValue& sample : quelmar::fixture::sampleValues()) {
            const quelmar::Field* field = quelmar::findFieldByName(sample.name);
            QString expected = QString::fromLatin1(sample.shownText.data(), static_cast<qsizetype>(sample.shownText.size()));
            if (field->kind == quelmar::FieldKind::SpellCode)
                expected = QLatin1String((field->control == "cboMagic1" ? kCharacter1Spells : kCharacter2Spells)[field->index]);
            QTest::newRow(field->name.c_str()) << QString::fromStdString(field->objectName()) << expected;
        }
    }

    void sampleFillsEveryControl()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        // Whatever the boxes held before, the load replaces it.
        for (auto* edit : m_window->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^txt"))))
            edit->setText(QStringLiteral("99"));
        for (auto* box : m_window->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^cboMagic"))))
            box->setCurrentIndex(5);

        QVERIFY(m_window->openFile(m_sample));

        if (auto* box = editor_test::control<QComboBox>(m_window.get(), control)) {
            QCOMPARE(box->currentText(), expected);
            // An entry is selected in the list; "Unknown" selects none.
            QCOMPARE(box->currentIndex(), box->findText(expected, Qt::MatchExactly));
        } else {
            auto* edit = editor_test::control<QLineEdit>(m_window.get(), control);
            QVERIFY(edit);
            QCOMPARE(edit->text(), expected);
        }
    }

    // Controls are filled in load order, gold last, with the busy pointer
    // up; the Magic and Speed handlers see each loaded text.
    void controlsAreFilledInLoadOrderUnderTheBusyPointer()
    {
        QStringList order;
        QList<Qt::CursorShape> pointers;
        auto note = [&](const QObject* sender) {
            if (order.isEmpty() || order.constLast() != sender->objectName())
                order << sender->objectName();
            const QCursor* cursor = QGuiApplication::overrideCursor();
            pointers << (cursor ? cursor->shape() : Qt::ArrowCursor);
        };
        for (const QString& name : fieldControlNames()) {
            if (auto* box = editor_test::control<QComboBox>(m_window.get(), name))
                connect(box, &QComboBox::editTextChanged, this, [=] { note(box); });
            else if (auto* edit = editor_test::control<QLineEdit>(m_window.get(), name))
                connect(edit, &QLineEdit::textChanged, this, [=] { note(edit); });
        }
        QSignalSpy magic(m_window->characterPage(1)->magicBox(), &QLineEdit::textChanged);
        QSignalSpy speed(m_window->characterPage(0)->speedBox(), &QLineEdit::textChanged);

        QVERIFY(m_window->openFile(m_sample));

        QCOMPARE(order, fieldControlNames());
        QCOMPARE(order.constLast(), QStringLiteral("txtGP"));
        QCOMPARE(pointers, QList<Qt::CursorShape>(pointers.size(), Qt::WaitCursor));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // 255 and 200 are bytes already, so the handlers leave them alone.
        QCOMPARE(magic.count(), 1);
        QCOMPARE(magic.constFirst().constFirst().toString(), QStringLiteral("255"));
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.constFirst().constFirst().toString(), QStringLiteral("200"));
    }

    // The chosen page and the spell panes' scroll positions are the user's,
    // not the file's: loading the same file again keeps them. The requests
    // (check boxes, the item-storage switch) were made for the file as it
    // was shown, so they are unticked, as for any file opened.
    void loadLeavesEverythingElseAlone()
    {
        QVERIFY(m_window->openFile(m_sample));
        m_window->characterPage(1)->maxExperienceBox()->setChecked(true);
        editor_test::control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_0"))->setChecked(true);
        QTest::mouseClick(editor_test::control<QPushButton>(m_window.get(), QStringLiteral("Command1")), Qt::LeftButton);
        m_window->characterPage(0)->scrollBar()->setScrollValue(-700);
        m_window->tabStrip()->setSelectedTab(3);
        const QString onCaption = editor_test::control<QPushButton>(m_window.get(), QStringLiteral("Command1"))->text();
        QVERIFY(onCaption.endsWith(QLatin1String("ON")));
        Snapshot before = snapshot(m_window.get());

        QVERIFY(m_window->openFile(m_sample));

        Snapshot after = snapshot(m_window.get());
        for (const QString& name : fieldControlNames()
                                       + QStringList{"(title)", "(current file)", "Command1", "chkExp_1", "chkKill_0"}) {
            before.erase(name);
            after.erase(name);
        }
        const QStringList changed = differences(before, after);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QCOMPARE(m_window->tabStrip()->selectedTab(), 3);
        QCOMPARE(m_window->characterPage(0)->spellPane()->leftTwips(), -700);
        QVERIFY(!m_window->itemStorageOn());
        QVERIFY(!m_window->characterPage(1)->maxExperienceBox()->isChecked());
        QVERIFY(!editor_test::control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_0"))->isChecked());
        QVERIFY(!m_window->isWindowModified());
    }

    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("reason");
        for (const FailureCase& failure : kFailures)
            QTest::newRow(failure.name) << static_cast<int>(failure.target) << QString::fromLatin1(failure.reason);
    }

    void failedLoadChangesNothing()
    {
        QFETCH(int, target);
        QFETCH(QString, reason);
        if (target == static_cast<int>(Target::NoReadPermission) && ::geteuid() == 0)
            QSKIP("the superuser reads files without read permission");
        QVERIFY(m_window->openFile(m_sample));
        // The user's edits, too, survive a failed load.
        m_window->characterPage(0)->textBox(u"txtPow")->setText(QStringLiteral("7"));
        editor_test::control<QComboBox>(m_window.get(), QStringLiteral("cboMagic2_1"))->setEditText(QStringLiteral("3-Ice 1"));
        const QString path = makeTarget(m_dir, static_cast<Target>(target));
        // A path that ends in a slash has no file name to show; the message names the whole path.
        const QString shownName = path.endsWith(QLatin1Char('/')) ? path : QFileInfo(path).fileName();
        const QFileInfo info(path);
        const bool existed = info.exists() || info.isSymLink();
        const std::vector<std::uint8_t> bytes =
            info.isFile() && info.isReadable() ? quelmar::fixture::readBytes(local(path)) : std::vector<std::uint8_t>{};
        const Snapshot before = snapshot(m_window.get());

        ModalCatcher catcher;
        const bool loaded = m_window->openFile(path);

        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        if (reason.isEmpty()) {
            QVERIFY2(loaded, qPrintable(catcher.describe()));
            QVERIFY(catcher.seen().isEmpty());
            QCOMPARE(m_window->currentFile(), path);
            QCOMPARE(editor_test::control<QLineEdit>(m_window.get(), QStringLiteral("txtPow_0"))->text(),
                     QStringLiteral("300"));
        } else {
            QVERIFY(!loaded);
            SeenModal box;
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
            QVERIFY(box.modal);
            QVERIFY2(!box.busyPointer, "the busy pointer is still up over the message");
            QCOMPARE(box.text, QStringLiteral("Could not open %1.").arg(QDir::toNativeSeparators(shownName)));
            QCOMPARE(box.informativeText, QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + reason);
            const QStringList changed = differences(before, snapshot(m_window.get()));
            QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        }
        // Loading never creates, changes or removes the file.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), existed);
        if (!bytes.empty())
            QVERIFY(quelmar::fixture::readBytes(local(path)) == bytes);
    }

    // An empty path names no file: nothing is opened and nothing is said.
    void emptyPathOpensNothing()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("7"));
        const Snapshot before = snapshot(m_window.get());

        ModalCatcher catcher;
        QVERIFY(!m_window->openFile(QString()));

        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        const QStringList changed = differences(before, snapshot(m_window.get()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Before the first successful load there is no current file and the
    // title is the bare caption; a failed load keeps it that way.
    void titleAndCurrentFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "party.zst";
        QTest::newRow("spaces and accents") << "Élan save #2.zs1";
        QTest::newRow("no extension") << "party";
        QTest::newRow("leading dot") << ".zst";
    }

    void titleAndCurrentFile()
    {
        QFETCH(QString, fileName);
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption);
        QCOMPARE(m_window->currentFile(), QString());
        const QString path = m_dir.filePath(fileName);

        ModalCatcher catcher;
        QVERIFY(!m_window->openFile(path));
        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption);
        QCOMPARE(m_window->currentFile(), QString());

        quelmar::fixture::writeSampleState(local(path));
        QVERIFY(m_window->openFile(path));
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption + QStringLiteral(" - ") + fileName);
        QCOMPARE(m_window->currentFile(), path);

        // A later failure keeps the file that loaded last.
        QVERIFY(!m_window->openFile(m_dir.filePath(QStringLiteral("missing.zst"))));
        QCOMPARE(editor_test::shownTitle(m_window.get()), kCaption + QStringLiteral(" - ") + fileName);
        QCOMPARE(m_window->currentFile(), path);
        QCOMPARE(catcher.seen().size(), 2);
    }

    // A relative path is kept as the absolute path it named when it was
    // opened, so a later change of working folder can't redirect a save.
    void relativePathIsKeptAbsolute()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const bool loaded = m_window->openFile(QStringLiteral("sample.zst"));
        QDir::setCurrent(before);
        QVERIFY(loaded);
        QCOMPARE(m_window->currentFile(), m_sample);
        QVERIFY(QFileInfo(m_window->currentFile()).isAbsolute());
    }

private:
    QTemporaryDir m_dir;
    QString m_sample;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(LoadTest)
#include "load_test.moc"
