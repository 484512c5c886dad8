// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Unsaved edits when the session ends the editor: a termination signal ends
// it at once, without a question, keeping the edits; the next time the file
// opens they are offered back.
#include "file_test_support.h"

#include "state/formats/load_state.h"
#include "state/formats/state_diff.h"
#include "ui/editor/kept_edits.h"

#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>

using namespace editor_test;
using namespace file_test;

namespace {

// What a user had in the window when the session ended: typed texts, a
// ticked box and the item storage switched on.
quelmar::SaveRequest keptRequest()
{
    quelmar::SaveRequest request;
    const std::optional<quelmar::StateValues> sample =
        quelmar::valuesOfFileBytes(quelmar::fixture::sampleStateBytes());
    for (const quelmar::FieldValue& value : sample->fields) {
        quelmar::FieldEdit edit = quelmar::unchangedEdit(value);
        if (value.field->name == "char1.level")
            edit.text = "43";
        else if (value.field->name == "char2.spell1")
            edit.text = "Heal 2";
        else if (value.field->name == "gold")
            edit.text = "12abc";
        request.edits.push_back(std::move(edit));
    }
    request.killEnemy[1] = true;
    request.fillItemStorage = true;
    return request;
}

} // namespace

class KeptEditsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid() && m_stateHome.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateHome.path()));
        m_sample = m_dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(m_sample));
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        emptyFolder(m_dir.path());
        emptyFolder(m_stateHome.path());
    }

    void keptEditsAreOfferedWhenTheFileOpens_data()
    {
        QTest::addColumn<QString>("button"); // empty: Cancel
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("stillKept");
        QTest::newRow("restore") << "restoreKeptEditsButton" << true << false;
        QTest::newRow("discard") << "discardKeptEditsButton" << false << false;
        QTest::newRow("cancel asks again next time") << QString() << false << true;
    }

    void keptEditsAreOfferedWhenTheFileOpens()
    {
        QFETCH(QString, button);
        QFETCH(bool, restored);
        QFETCH(bool, stillKept);
        QCOMPARE(KeptEdits::keep(m_sample, keptRequest()), std::nullopt);
        QVERIFY(QFile::exists(KeptEdits::fileFor(m_sample)));
        QVERIFY(KeptEdits::fileFor(m_sample).startsWith(m_stateHome.path() + "/quelmar-editor/unsaved/sample.zst-"));
        // What the user typed is theirs alone, whatever the umask.
        struct stat info {};
        QCOMPARE(::stat(local(KeptEdits::fileFor(m_sample)).c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t{0600});

        SeenModal box;
        {
            ModalCatcher catcher({clickButton(button)});
            QVERIFY(m_window->openFile(m_sample));
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        }
        QCOMPARE(box.text, QStringLiteral("Restore the changes to sample.zst that were not saved?"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtLevel_0")), restored ? "43" : "42");
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("cboMagic2_0")), restored ? "Heal 2" : "24-Heal 1");
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), restored ? "12abc" : "9999999");
        QCOMPARE(control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_1"))->isChecked(), restored);
        QCOMPARE(m_window->itemStorageOn(), restored);
        QCOMPARE(m_window->isWindowModified(), restored);
        QCOMPARE(QFile::exists(KeptEdits::fileFor(m_sample)), stillKept);
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == quelmar::fixture::sampleStateBytes());

        // Restored edits save as if typed, the gold's "12abc" asked about as typed.
        if (restored) {
            ModalCatcher asked({clickButton(QStringLiteral("saveAnywayButton"))});
            QVERIFY2(m_window->saveFile() && asked.seen().size() == 1
                         && asked.seen().front().informativeText.contains(
                             QStringLiteral("Battle - Gold Pieces: \"12abc\" will be stored as 12")),
                     qPrintable(asked.describe() + asked.seen().value(0).informativeText));
            const quelmar::LoadResult now = quelmar::loadState(local(m_sample));
            QCOMPARE(now.values.valueOf("char1.level"), 43);
            QCOMPARE(now.values.valueOf("char2.spell1"), 25);
            QCOMPARE(now.values.valueOf("gold"), 12);
        }
    }

    // Kept edits of another file, or a kept file nobody can read, ask nothing.
    void nothingIsOfferedForOtherFiles()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.zs1"));
        quelmar::fixture::writeSampleState(local(other));
        QCOMPARE(KeptEdits::keep(other, keptRequest()), std::nullopt);
        QDir().mkpath(KeptEdits::folder());
        quelmar::fixture::writeBytes(local(KeptEdits::fileFor(m_sample)), {'{', 'x'});

        ModalCatcher catcher;
        QVERIFY(m_window->openFile(m_sample));
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QVERIFY(!m_window->isWindowModified());
    }

    // The signal comes while the editor waits for an answer (here, whether
    // to save before opening another file): it ends at once all the same,
    // with the question unanswered, nothing written and the edits kept.
    // Kept last, since it ends the application's event loop.
    void aSignalEndsTheEditorWithoutAQuestion()
    {
        QVERIFY(m_window->openFile(m_sample));
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        QVERIFY(m_window->isWindowModified());

        int status = -1;
        ModalCatcher catcher({[&](QWidget*) { status = m_window->endForSignal(SIGTERM); }});
        QTimer::singleShot(0, m_window.get(), [&] { menuAction(m_window.get(), "mnuFileOpen")->trigger(); });
        // Had the signal not ended the loop, the test fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 128 + SIGTERM);

        QCOMPARE(status, 128 + SIGTERM);
        QCOMPARE(catcher.seen().size(), 1);
        QCOMPARE(catcher.seen().front().text, QStringLiteral("Save the changes to sample.zst before opening another file?"));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == quelmar::fixture::sampleStateBytes());
        const std::optional<KeptEdits::Kept> kept = KeptEdits::find(m_sample);
        QVERIFY(kept);
        QCOMPARE(kept->request.edits.front().field->name, std::string("char1.level"));
        QCOMPARE(kept->request.edits.front().text, std::string("43"));
    }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_stateHome;
    QString m_sample;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(KeptEditsTest)
#include "kept_edits_test.moc"
