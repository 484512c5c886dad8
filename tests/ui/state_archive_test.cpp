// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An archive of several save states (bsnes's .bsz) in the window: opening it
// asks which state to edit, preselecting the one saved last; Cancel opens
// nothing; "FILE.bsz:SLOT", as quelmar-state takes it, opens that state
// without asking; the title names the state; a save changes that state alone,
// and a reload or a second open keeps to it.
#include "file_test_support.h"

#include "state/formats/bsz_archive.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"
#include "ui/editor/save_state_document.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace editor_test;
using namespace file_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

const QString kCaption = QStringLiteral("Quelmar Save State Editor v1.0");
const std::string kSample = std::string(QUELMAR_SHARED_STATES) + "/bsnes/bsnes115_rom_echo.bsz";

// bsnes's own archive of one quick save, with the same state added as slot 3
// (saved an hour later), as a named state (an hour earlier) and as bsnes's
// undo state (two hours later).
Bytes archiveOfThreeStates()
{
    const Bytes sample = quelmar::fixture::readBytes(kSample);
    const quelmar::formats::BszListing listing = quelmar::formats::listBszArchive(sample, 4 * 1024 * 1024);
    if (!listing.ok() || listing.entries.size() != 1)
        throw std::runtime_error("the sample is not one state");
    const quelmar::formats::BszEntry& slot1 = listing.entries.front();
    const quelmar::formats::BszMember member = quelmar::formats::readBszMember(sample, slot1);
    const Bytes withSlot3 =
        quelmar::formats::replaceBszMember(sample, "Quick/Slot 3", member.bytes, slot1.modified + 3600);
    const Bytes withBoss =
        quelmar::formats::replaceBszMember(withSlot3, "Managed/Boss", member.bytes, slot1.modified - 3600);
    // bsnes's own copy of what its last load replaced, saved last of all.
    return quelmar::formats::replaceBszMember(withBoss, "Quick/Undo", member.bytes, slot1.modified + 7200);
}

std::int64_t goldIn(const QString& path, const char* slot)
{
    const quelmar::LoadResult loaded = quelmar::loadState(local(path), quelmar::kDefaultLockWait, slot);
    return loaded.ok() ? loaded.values.valueOf("gold").value_or(-1) : -1;
}

// Picks a row of the slot chooser by the state's name and presses a button.
ModalCatcher::Answer pickState(const QString& slot, const char* button, QStringList* listed)
{
    return [=](QWidget* modal) {
        auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("slotList"));
        if (list) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                *listed << item->text(0) + (list->currentItem() == item ? QStringLiteral(" (chosen)") : QString());
                if (item->text(0) == slot)
                    list->setCurrentItem(item);
            }
        }
        clickButton(QString::fromLatin1(button))(modal);
    };
}

} // namespace

class StateArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!QFile::exists(QString::fromStdString(kSample)))
            QSKIP("the shared states are not beside the project");
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Quelmar.bsz"));
        quelmar::fixture::writeBytes(local(m_path), archiveOfThreeStates());
        // Slot 3 holds other gold than the other two, to tell them apart.
        quelmar::SaveRequest request;
        request.edits.push_back({quelmar::findFieldByName("gold"), "4242", std::nullopt});
        quelmar::SaveOptions options;
        options.slot = "3";
        QVERIFY(quelmar::saveState(local(m_path), request, options).ok());
        m_window = shownWindow();
    }

    void cleanup()
    {
        m_window.reset();
        emptyFolder(m_dir.path());
        emptyFolder(privateDataHome.path());
    }

    void openingAsksWhichStateAndSavesOnlyThatOne()
    {
        const std::int64_t otherGold = goldIn(m_path, "1");
        QStringList listed;
        {
            ModalCatcher catcher({pickState(QStringLiteral("Quick/Slot 3"), "openButton", &listed)});
            QVERIFY(m_window->openFile(m_path));
            QVERIFY2(catcher.seen().size() == 1, qPrintable(catcher.describe()));
        }
        // In the archive's order, the one the player saved last chosen from
        // the start: not the emulator's undo state.
        QCOMPARE(listed, (QStringList{"Quick/Slot 1", "Quick/Slot 3 (chosen)", "Managed/Boss", "Quick/Undo"}));
        QCOMPARE(m_window->document()->slot(), QStringLiteral("Quick/Slot 3"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QStringLiteral("4242"));
        QCOMPARE(shownTitle(m_window.get()), kCaption + QStringLiteral(" - Quelmar.bsz: Quick/Slot 3 [bsnes (bsz)]"));

        setFieldText(m_window.get(), QStringLiteral("txtGP"), QStringLiteral("777"));
        {
            ModalCatcher catcher;
            menuAction(m_window.get(), "mnuFileSave")->trigger();
            QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        }
        QCOMPARE(goldIn(m_path, "3"), 777);
        QCOMPARE(goldIn(m_path, "1"), otherGold);
        QCOMPARE(goldIn(m_path, "Managed/Boss"), otherGold);
        // The reload after the save stays on the state.
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QStringLiteral("777"));
        QCOMPARE(m_window->document()->slot(), QStringLiteral("Quick/Slot 3"));

        // Opened again, the archive offers the state that was open.
        listed.clear();
        {
            ModalCatcher catcher({pickState(QStringLiteral("Managed/Boss"), "openButton", &listed)});
            QVERIFY(m_window->openFile(m_path));
        }
        QCOMPARE(listed, (QStringList{"Quick/Slot 1", "Quick/Slot 3 (chosen)", "Managed/Boss", "Quick/Undo"}));
        QCOMPARE(m_window->document()->slot(), QStringLiteral("Managed/Boss"));
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtGP")), QString::number(otherGold));
    }

    void cancelOpensNothing()
    {
        QStringList listed;
        ModalCatcher catcher({pickState(QStringLiteral("Quick/Slot 1"), "cancelButton", &listed)});
        QVERIFY(!m_window->openFile(m_path));
        QVERIFY2(catcher.seen().size() == 1, qPrintable(catcher.describe()));
        QVERIFY(m_window->currentFile().isEmpty());
        QCOMPARE(shownTitle(m_window.get()), kCaption);
    }

    void aNamedStateOpensWithoutAsking_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("slot");
        QTest::newRow("number") << QStringLiteral(":3") << QStringLiteral("Quick/Slot 3");
        QTest::newRow("member name") << QStringLiteral(":Managed/Boss") << QStringLiteral("Managed/Boss");
    }

    void aNamedStateOpensWithoutAsking()
    {
        QFETCH(QString, argument);
        QFETCH(QString, slot);
        ModalCatcher catcher;
        QVERIFY(m_window->openFile(m_path + argument));
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QCOMPARE(m_window->currentFile(), m_path);
        QCOMPARE(m_window->document()->slot(), slot);
    }

    // A state the archive lacks is refused in one message, naming the ones it holds.
    void aMissingStateIsRefused()
    {
        ModalCatcher catcher;
        QVERIFY(!m_window->openFile(m_path + QStringLiteral(":7")));
        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QCOMPARE(box.text, QStringLiteral("Could not open Quelmar.bsz."));
        QVERIFY2(box.informativeText.contains(QLatin1String("Quick/Slot 7")) &&
                     box.informativeText.contains(QLatin1String("Managed/Boss")),
                 qPrintable(box.informativeText));
        QVERIFY(m_window->currentFile().isEmpty());
    }

    // bsnes's own archive of one state asks nothing and names its state.
    void anArchiveOfOneStateOpensIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("One.bsz"));
        quelmar::fixture::writeBytes(local(path), quelmar::fixture::readBytes(kSample));
        ModalCatcher catcher;
        QVERIFY(m_window->openFile(path));
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QCOMPARE(shownTitle(m_window.get()), kCaption + QStringLiteral(" - One.bsz: Quick/Slot 1 [bsnes (bsz)]"));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(StateArchiveTest)
#include "state_archive_test.moc"
