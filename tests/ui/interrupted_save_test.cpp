// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save killed half-way (the editor or quelmar-state ended by SIGKILL, a
// crash or a power cut between two writes): the next time the editor opens
// the file it puts it back as it was before that save, says so, and shows
// what the file holds then.
#include "file_test_support.h"

#include "state/store/backup_store.h"
#include "state/transaction/write_journal.h"

#include <QTemporaryDir>

using namespace editor_test;
using namespace file_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Leaves the file as a save killed between its two writes would: the backup
// and the record of the save kept, the first region written, not the second.
void interruptSave(const QString& path)
{
    quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
    quelmar::OpenedFile opened = quelmar::openByteFile(local(path), quelmar::OpenMode::ReadWrite);
    QVERIFY(opened.file);
    const quelmar::ByteSpan first{10709, Bytes(30, 7)};
    const quelmar::ByteSpan second{22547, Bytes(510, 9)};
    quelmar::JournalStart started = quelmar::beginWrite(store, *opened.file, local(path), {{first, second}, {}});
    QVERIFY2(started.journal, started.error ? started.error->reason.c_str() : "");
    QVERIFY(opened.file->writeAt(first.offset, first.bytes));
    // The journal goes without finish(): its record stays, as after a kill.
}

} // namespace

class InterruptedSaveTest : public QObject {
    Q_OBJECT
private slots:
    void openingPutsTheFileBackAndSaysSo()
    {
        QTemporaryDir dir;
        const QString sample = dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(sample));
        interruptSave(sample);
        QVERIFY(quelmar::fixture::readBytes(local(sample)) != quelmar::fixture::sampleStateBytes());
        const std::unique_ptr<EditorWindow> window = shownWindow();

        ModalCatcher catcher({clickStandard(QMessageBox::Ok)});
        QVERIFY(window->openFile(sample));

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QCOMPARE(box.text, QStringLiteral("The last save to sample.zst was interrupted; it has been put back as it "
                                          "was before that save"));
        QVERIFY(quelmar::fixture::readBytes(local(sample)) == quelmar::fixture::sampleStateBytes());
        QCOMPARE(fieldText(window.get(), QStringLiteral("txtLevel_0")), QStringLiteral("42"));

        // Once put right, the file opens without a word.
        ModalCatcher quiet;
        QVERIFY(window->openFile(sample));
        QVERIFY2(quiet.seen().isEmpty(), qPrintable(quiet.describe()));
    }
};

QTEST_MAIN(InterruptedSaveTest)
#include "interrupted_save_test.moc"
