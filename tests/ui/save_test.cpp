// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving: the edited values go into the open file in place and are read
// back; a value that can't be stored stops the whole save with the user's
// edits kept; a file that changed since it was opened is reported.
#include "file_test_support.h"
#include "spell_text_cases.h"

#include "ui/editor/character_page.h"
#include "ui/editor/limited_line_edit.h"
#include "ui/editor/tab_strip.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace editor_test;
using namespace file_test;

namespace {

struct SavedText {
    const char* name;
    const char* control;
    const char* text;
    const char* refusal; // the line the refusal message shows; empty when the text is stored
    const char* shownAfter;
    std::int64_t stored; // the number the field's bytes then hold
    const char* asks = ""; // the line the question before the save shows; empty when it asks nothing
};

const SavedText kSavedTexts[] = {
    {"HP 2.5 rounds to even", "txtHPL_0", "2.5", "", "2", 2, "Character 1 - HP (left): \"2.5\" will be stored as 2"},
    {"HP 3.5 rounds to even", "txtHPR_1", "3.5", "", "4", 4, "Character 2 - HP (right): \"3.5\" will be stored as 4"},
    {"HP with text after the number", "txtMPL_0", "12abc", "", "12", 12,
     "Character 1 - MP (left): \"12abc\" will be stored as 12"},
    {"guard emptied", "txtGuard_1", "", "", "0", 0, "Character 2 - Guard: \"\" will be stored as 0"},
    {"HP with leading zeros", "txtHPL_1", "0042", "", "42", 42},
    {"enemy HP at the top", "txtHP_1", "65535", "", "65535", 65535},
    {"level 255", "txtLevel_0", "255", "", "255", 255},
    {"level 2.5 rounds to even", "txtLevel_1", "2.5", "", "2", 2, "Character 2 - Level: \"2.5\" will be stored as 2"},
    {"gold negative", "txtGP", "-5", "", "-5", 0xFFFFFFFB},
    {"gold emptied", "txtGP", "", "", "0", 0, "Battle - Gold Pieces: \"\" will be stored as 0"},
    {"spell typed as 123", "cboMagic1_3", "123", "", "123-Unknown", 123},
    {"spell entry chosen", "cboMagic2_15", "66-Hail", "", "66-Hail", 66},
    {"spell code without an entry", "cboMagic1_0", "9", "", "9-Unknown", 9},
    {"spell code shown with Unknown", "cboMagic1_1", "199-Unknown", "", "199-Unknown", 199},
    {"unknown spell kept", "cboMagic2_2", "Unknown", "", "200-Unknown", 200},
    {"level 300", "txtLevel_0", "300", "Character 1 - Level: \"300\" is above 255", "", 0},
    {"level abc", "txtLevel_1", "abc", "Character 2 - Level: \"abc\" is not a number from 0 to 255", "", 0},
    {"level emptied", "txtLevel_0", "", "Character 1 - Level: is empty; a number from 0 to 255 is needed", "", 0},
    {"level with text after the number", "txtLevel_0", "12abc",
     "Character 1 - Level: \"12abc\" is not a number from 0 to 255", "", 0},
    {"power 70000", "txtPow_1", "70000", "Character 2 - Power: \"70000\" is above 65535", "", 0},
    {"HP below zero", "txtHPL_0", "-1", "Character 1 - HP (left): \"-1\" is below 0", "", 0},
    {"enemy HP 65536", "txtHP_2", "65536", "Battle - Enemy #3 HP: \"65536\" is above 65535", "", 0},
    {"speed below zero", "txtSpe_0", "-1", "Character 1 - Speed: \"-1\" is below 0", "", 0},
    {"gold beyond 32 bits", "txtGP", "99999999999", "Battle - Gold Pieces: \"99999999999\" is above 2147483647", "", 0},
    {"spell below zero", "cboMagic1_0", "-5", "Character 1 - Spell slot 1: \"-5\" is below 0", "", 0},
};

// Ways the open file can have changed before Save.
enum class Change { Removed, CutShort, ReplacedByFolder, ReadOnly };

struct ChangedFile {
    const char* name;
    Change change;
    std::int64_t size; // the file's length after a CutShort
    bool killEnemy3;
    bool fillItems;
    const char* reason; // the message's reason; empty when the save goes through
};

const ChangedFile kChangedFiles[] = {
    {"removed", Change::Removed, 0, false, false, "No such file or directory; nothing was written."},
    {"replaced by a folder", Change::ReplacedByFolder, 0, false, false, "Is a directory; nothing was written."},
    {"read-only", Change::ReadOnly, 0, false, false, "Permission denied; nothing was written."},
    {"cut below the loaded fields", Change::CutShort, 11000, false, false,
     "The file is 11000 bytes long, too short for a save state (at least 11161 bytes); nothing was written."},
    {"just long enough for the fields", Change::CutShort, 11161, false, false, ""},
    {"too short for a kill marker", Change::CutShort, 11161, true, false,
     "The file is 11161 bytes long, too short for this save (it writes up to position 11188); nothing was written."},
    {"just long enough for a kill marker", Change::CutShort, 11188, true, false, ""},
    {"too short for the item storage", Change::CutShort, 23056, false, true,
     "The file is 23056 bytes long, too short to fill the item storage (it ends at position 23057); nothing was "
     "written. Switch Max out Item Storage to OFF to save the other values."},
    {"just long enough for the item storage", Change::CutShort, 23057, false, true, ""},
};

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(local(path).c_str(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(local(path).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class SaveTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_sample = m_dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(m_sample));
        m_before = quelmar::fixture::readBytes(local(m_sample));
        m_window = shownWindow();
        QVERIFY(m_window->openFile(m_sample));
    }

    void cleanup()
    {
        m_window.reset();
        emptyFolder(m_dir.path());
    }

    // The user changes Character 2's HP on that character's page; only its
    // two bytes change, not Character 1's HP 96 bytes before them.
    void characterTwoHpTypedOnItsPage()
    {
        TabStrip* strip = m_window->tabStrip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
        QCOMPARE(strip->selectedTab(), 2);
        auto* hp = m_window->characterPage(1)->textBox(u"txtHPL");
        QVERIFY(hp->isVisible() && hp->isEnabled());
        QTest::mouseClick(hp, Qt::LeftButton);
        QTest::keyClick(hp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(hp, QStringLiteral("4321"));
        QCOMPARE(hp->text(), QStringLiteral("4321"));

        QVERIFY(m_window->saveFile());

        const std::vector<std::uint8_t> after = quelmar::fixture::readBytes(local(m_sample));
        QCOMPARE(after.at(10807), std::uint8_t{0xE1});
        QCOMPARE(after.at(10808), std::uint8_t{0x10});
        // Every other field went back as it was loaded, so nothing else differs.
        const std::vector<std::size_t> changed = changedOffsets(m_before, after);
        QCOMPARE(offsetList(changed), offsetList({10807, 10808}));
        QCOMPARE(m_window->characterPage(0)->textBox(u"txtHPL")->text(), QStringLiteral("1234"));
        QCOMPARE(hp->text(), QStringLiteral("4321"));
        QCOMPARE(strip->selectedTab(), 2);
    }

    // With nothing edited, a save writes back exactly what was loaded: the
    // slots without a list entry (codes 0, 8, 64, 200, 255) keep their codes, and a
    // second save does the same from the reloaded values.
    void unchangedSaveKeepsEveryByte()
    {
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(m_window->saveFile());
            const std::vector<std::size_t> changed = changedOffsets(m_before, quelmar::fixture::readBytes(local(m_sample)));
            QVERIFY2(changed.empty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(offsetList(changed))));
        }
        const std::pair<const char*, const char*> unknown[] = {{"cboMagic1_14", "0-Unknown"},
                                                                {"cboMagic1_15", "8-Unknown"},
                                                                {"cboMagic2_1", "64-Unknown"},
                                                                {"cboMagic2_2", "200-Unknown"},
                                                                {"cboMagic2_3", "255-Unknown"}};
        for (const auto& [slot, text] : unknown)
            QCOMPARE(fieldText(m_window.get(), QLatin1String(slot)), QLatin1String(text));
    }

    void savedTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("asks");
        for (const SavedText& row : kSavedTexts) {
            QTest::newRow(row.name) << QString::fromLatin1(row.control) << QString::fromLatin1(row.text)
                                    << QString::fromLatin1(row.refusal) << QString::fromLatin1(row.shownAfter)
                                    << qint64{row.stored} << QString::fromLatin1(row.asks);
        }
    }

    // A stored text is read back as the file now holds it; a refused one
    // stops the save before any byte is written and stays for correcting.
    // A text that is no plain number is stored only after the user agreed.
    void savedTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, shownAfter);
        QFETCH(qint64, stored);
        QFETCH(QString, asks);
        setFieldText(m_window.get(), control, text);
        QCOMPARE(fieldText(m_window.get(), control), text);

        ModalCatcher catcher({clickButton(QStringLiteral("saveAnywayButton"))});
        const bool saved = m_window->saveFile();
        if (!asks.isEmpty()) {
            SeenModal box;
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
            QVERIFY2(box.informativeText.split(QLatin1Char('\n')).contains(asks), qPrintable(box.informativeText));
        }

        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        const std::vector<std::uint8_t> after = quelmar::fixture::readBytes(local(m_sample));
        const quelmar::Field& field = *fieldShownBy(control);
        if (refusal.isEmpty()) {
            QVERIFY2(saved, qPrintable(catcher.describe()));
            QCOMPARE(catcher.seen().isEmpty(), asks.isEmpty());
            QCOMPARE(fieldText(m_window.get(), control), shownAfter);
            QCOMPARE(qint64{storedNumber(after, field)}, stored);
            for (std::size_t offset : changedOffsets(m_before, after)) {
                QVERIFY2(offset >= static_cast<std::size_t>(field.offset())
                             && offset <= static_cast<std::size_t>(field.offset() + field.size - 1),
                         qPrintable(QStringLiteral("position %1 changed").arg(offset + 1)));
            }
        } else {
            QVERIFY(!saved);
            SeenModal box;
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
            QVERIFY(!box.busyPointer);
            QCOMPARE(box.text, QStringLiteral("Nothing was saved to sample.zst: some values cannot be stored."));
            QCOMPARE(box.informativeText.split(QLatin1Char('\n')).constLast(), refusal);
            QVERIFY(after == m_before);
            QCOMPARE(fieldText(m_window.get(), control), text);
        }
    }

    void unclearNumbersAskFirst_data()
    {
        QTest::addColumn<bool>("saveAnyway");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Save, cancelled") << false << false;
        QTest::newRow("Save, saved anyway") << true << false;
        QTest::newRow("Save As, cancelled") << false << true;
        QTest::newRow("Save As, saved anyway") << true << true;
    }

    // Slips of the finger, typed as a user types them: texts the forgiving
    // rule still stores, and numbers the boxes' length cut. The save names
    // each box, what it holds and what the file gets, before any byte is
    // written; Cancel (the default) writes nothing, not even Save As's copy,
    // and brings the first box to the user.
    void unclearNumbersAskFirst()
    {
        QFETCH(bool, saveAnyway);
        QFETCH(bool, saveAs);
        const struct {
            int page;
            const char* box;
            const char* typed;
            const char* shown;
        } typing[] = {
            {0, "txtHPL_0", "abc", "abc"},      {0, "txtHPR_0", "12a", "12a"}, {0, "txtMPL_0", "2.5", "2.5"},
            {0, "txtLevel_0", "150", "15"},     {1, "txtMPR_1", "70000", "7000"},
        };
        for (const auto& row : typing) {
            m_window->tabStrip()->setSelectedTab(row.page + 1);
            auto* box = control<LimitedLineEdit>(m_window.get(), QLatin1String(row.box));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(row.typed));
            QCOMPARE(box->text(), QLatin1String(row.shown));
        }
        m_window->tabStrip()->setSelectedTab(3);
        const QString copy = m_dir.filePath(QStringLiteral("copy.zst"));

        bool cancelIsDefault = false;
        QString saveCaption;
        ModalCatcher catcher({[&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            auto* save = box->findChild<QAbstractButton*>(QStringLiteral("saveAnywayButton"));
            QVERIFY(save);
            saveCaption = save->text();
            (saveAnyway ? save : box->button(QMessageBox::Cancel))->click();
        }});
        const bool saved = saveAs ? m_window->saveFileAs(copy) : m_window->saveFile();

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QVERIFY(cancelIsDefault);
        QCOMPARE(saveCaption, QStringLiteral("&Save Anyway"));
        QCOMPARE(box.text, QStringLiteral("Save sample.zst with values that are not what the boxes show?"));
        QCOMPARE(box.informativeText,
                 QStringLiteral("5 boxes hold no plain whole number, or a number cut short as it was typed:\n\n"
                                "Character 1 - Level: \"15\" will be stored as 15 (you typed \"150\"; the box "
                                "takes 2 characters)\n"
                                "Character 1 - HP (left): \"abc\" will be stored as 0\n"
                                "Character 1 - HP (right): \"12a\" will be stored as 12\n"
                                "Character 1 - MP (left): \"2.5\" will be stored as 2\n"
                                "Character 2 - MP (right): \"7000\" will be stored as 7000 (you typed \"70000\"; "
                                "the box takes 4 characters)\n\n"
                                "Save Anyway stores these values. Cancel writes nothing and takes you to the "
                                "first box."));
        const QString written = saveAs ? copy : m_sample;
        if (!saveAnyway) {
            QVERIFY(!saved);
            QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
            QVERIFY(!QFileInfo::exists(copy));
            QCOMPARE(m_window->currentFile(), m_sample);
            QCOMPARE(m_window->tabStrip()->selectedTab(), 1);
            QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                         QStringLiteral("txtLevel_0"));
            for (const auto& row : typing)
                QCOMPARE(fieldText(m_window.get(), QLatin1String(row.box)), QLatin1String(row.shown));
            return;
        }
        QVERIFY(saved);
        const std::vector<std::uint8_t> after = quelmar::fixture::readBytes(local(written));
        const std::pair<const char*, std::uint32_t> stored[] = {
            {"char1.level", 15}, {"char1.hp_left", 0}, {"char1.hp_right", 12}, {"char1.mp_left", 2},
            {"char2.mp_right", 7000},
        };
        for (const auto& [name, value] : stored)
            QCOMPARE(storedNumber(after, *quelmar::findFieldByName(name)), value);
        // Shown as stored, the boxes hold plain numbers again: the next save asks nothing.
        ModalCatcher quiet;
        QVERIFY(m_window->saveFile());
        QVERIFY2(quiet.seen().isEmpty(), qPrintable(quiet.describe()));
    }

    void spellTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("refusal");
        for (const quelmar::fixture::SpellTextCase& row : quelmar::fixture::kSpellTextCases) {
            // In the window "Unknown" stands for the code the slot was loaded
            // with (see "unknown spell kept" above).
            if (QLatin1String(row.text) == QLatin1String("Unknown"))
                continue;
            QTest::newRow(row.name) << QString::fromLatin1(row.text) << row.code << QString::fromLatin1(row.refusal);
        }
    }

    // A spell slot stores what the core's rule reads from its text (the
    // command-line tool's tests hold it to the same table), or the save is
    // refused with the slot and the text named and nothing written.
    void spellTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, refusal);
        const QString slot = QStringLiteral("cboMagic2_15");
        setFieldText(m_window.get(), slot, text);

        ModalCatcher catcher;
        const bool saved = m_window->saveFile();

        std::vector<std::uint8_t> expected = m_before;
        if (code < 0) {
            QVERIFY(!saved);
            SeenModal box;
            QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
            QCOMPARE(box.informativeText.split(QLatin1Char('\n')).constLast(),
                     QStringLiteral("Character 2 - Spell slot 16: ") + refusal);
            QCOMPARE(fieldText(m_window.get(), slot), text);
        } else {
            QVERIFY2(saved && catcher.seen().isEmpty(), qPrintable(catcher.describe()));
            expected[10851 - 1] = static_cast<std::uint8_t>(code);
        }
        QCOMPARE(offsetList(changedOffsets(expected, quelmar::fixture::readBytes(local(m_sample)))), offsetList({}));
    }

    void firstRefusedFieldTakesTheFocus_data()
    {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QStringList>("refused"); // controls given texts the save refuses, in the message's order
        QTest::addColumn<int>("expectedTab");
        QTest::newRow("level on the page in front") << 1 << QStringList{"txtLevel_0"} << 1;
        QTest::newRow("Character 2 power from the Battle page") << 3 << QStringList{"txtPow_1"} << 2;
        QTest::newRow("gold from Character 1") << 1 << QStringList{"txtGP"} << 3;
        QTest::newRow("first of several") << 3 << QStringList{"txtMag_1", "txtHP_0", "txtGP"} << 2;
        QTest::newRow("a spell slot out of view") << 2 << QStringList{"cboMagic1_14"} << 1;
        QTest::newRow("a spell slot before a later page's box") << 1 << QStringList{"cboMagic2_13", "txtHP_2"} << 2;
    }

    // After a refused save the first field the message names takes the
    // focus: its page comes to the front and a spell slot scrolls into view.
    void firstRefusedFieldTakesTheFocus()
    {
        QFETCH(int, startTab);
        QFETCH(QStringList, refused);
        QFETCH(int, expectedTab);
        m_window->tabStrip()->setSelectedTab(startTab);
        for (const QString& name : refused) {
            const char* text = name.startsWith(QLatin1String("cbo")) ? "zz" : name == "txtGP" ? "99999999999" : "-7";
            setFieldText(m_window.get(), name, QLatin1String(text));
        }

        ModalCatcher catcher;
        QVERIFY(!m_window->saveFile());
        QCOMPARE(catcher.seen().size(), 1);

        QCOMPARE(m_window->tabStrip()->selectedTab(), expectedTab);
        auto* first = control<QWidget>(m_window.get(), refused.front());
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     refused.front());
        QVERIFY(first->isVisible());
        // Whole within its page, where the user can see it.
        const QWidget* page = m_window->page(expectedTab - 1);
        const QRect onPage(first->mapTo(page, QPoint(0, 0)), first->size());
        QVERIFY2(page->rect().contains(onPage),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(onPage.x()).arg(onPage.y()).arg(onPage.width())
                                .arg(onPage.height())));
    }

    // Every refused field is listed, in the window's order, and every edit,
    // the acceptable ones too, stays as typed because nothing is reloaded.
    void refusalListsEveryFieldAndKeepsTheEdits()
    {
        const QList<QPair<QString, QString>> edits = {
            {"txtHPL_0", "2.5"},   {"txtLevel_0", "300"}, {"cboMagic1_5", "-3"},
            {"txtPow_1", "70000"}, {"txtGP", "99999999999"}, {"cboMagic2_2", "Unknown"},
        };
        for (const auto& [control, text] : edits)
            setFieldText(m_window.get(), control, text);

        ModalCatcher catcher;
        QVERIFY(!m_window->saveFile());

        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QCOMPARE(box.informativeText,
                 QStringLiteral("The file is unchanged. Correct these fields and save again:\n\n"
                                "Character 1 - Level: \"300\" is above 255\n"
                                "Character 1 - Spell slot 6: \"-3\" is below 0\n"
                                "Character 2 - Power: \"70000\" is above 65535\n"
                                "Battle - Gold Pieces: \"99999999999\" is above 2147483647"));
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == m_before);
        for (const auto& [control, text] : edits)
            QCOMPARE(fieldText(m_window.get(), control), text);
        QCOMPARE(m_window->currentFile(), m_sample);
    }

    // Requested constants are written by the save that carries them out,
    // once: the boxes and the switch untick with it, so the next save, after
    // the game wrote the slot again, leaves those bytes as the game left them.
    void requestsAreCarriedOutOnce()
    {
        m_window->characterPage(1)->maxExperienceBox()->setChecked(true);
        editor_test::control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_0"))->setChecked(true);
        editor_test::control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_2"))->setChecked(true);
        auto* itemSwitch = editor_test::control<QPushButton>(m_window.get(), QStringLiteral("Command1"));
        const QString offCaption = itemSwitch->text();
        QTest::mouseClick(itemSwitch, Qt::LeftButton);
        QVERIFY(m_window->itemStorageOn());
        setFieldText(m_window.get(), QStringLiteral("txtHPL_0"), QStringLiteral("2"));

        QVERIFY(m_window->saveFile());
        const std::vector<std::uint8_t> first = quelmar::fixture::readBytes(local(m_sample));

        std::vector<std::uint8_t> expected = m_before;
        expected[10711] = 2;
        expected[10712] = 0;
        // 9,999,999 experience points for Character 2, low byte first.
        expected[10824] = 0x7F;
        expected[10825] = 0x96;
        expected[10826] = 0x98;
        for (std::size_t offset : {10930, 11186}) {
            expected[offset] = 0x40;
            expected[offset + 1] = 0x00;
        }
        for (std::size_t entry = 0; entry < 255; ++entry) {
            expected[22547 + 2 * entry] = static_cast<std::uint8_t>(entry + 1);
            expected[22548 + 2 * entry] = 99;
        }
        QCOMPARE(offsetList(changedOffsets(expected, first)), offsetList({}));
        QCOMPARE(first.at(22546), m_before.at(22546));
        QCOMPARE(first.at(23057), m_before.at(23057));

        for (const char* name : {"chkExp_0", "chkExp_1", "chkKill_0", "chkKill_1", "chkKill_2"})
            QVERIFY2(!editor_test::control<QCheckBox>(m_window.get(), QLatin1String(name))->isChecked(), name);
        QCOMPARE(itemSwitch->text(), offCaption);
        QVERIFY(!m_window->isWindowModified());
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtHPL_0")), QStringLiteral("2"));

        // The game saves the slot with its own experience, markers and items.
        std::vector<std::uint8_t> game = m_before;
        game[10711] = 2;
        game[10712] = 0;
        quelmar::fixture::writeBytes(local(m_sample), game);
        setFieldText(m_window.get(), QStringLiteral("txtHPL_0"), QStringLiteral("3"));
        ModalCatcher catcher;
        QVERIFY2(m_window->saveFile(), qPrintable(catcher.describe()));
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QCOMPARE(offsetList(changedOffsets(game, quelmar::fixture::readBytes(local(m_sample)))), offsetList({10711}));
    }

    void requestIsAnUnsavedChange_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("Max Exp. Points") << "chkExp_1";
        QTest::newRow("Kill it for me") << "chkKill_0";
        QTest::newRow("Max out Item Storage") << "Command1";
    }

    // A ticked request alone makes the window's file unsaved, even where the
    // file holds its bytes already; a save that fails keeps it, a successful
    // one carries it out and unticks it.
    void requestIsAnUnsavedChange()
    {
        QFETCH(QString, request);
        auto* button = control<QAbstractButton>(m_window.get(), request);
        QVERIFY(!m_window->isWindowModified());
        m_window->tabStrip()->setSelectedTab(pageOf(button) + 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_window->isWindowModified());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!m_window->isWindowModified());
        QTest::mouseClick(button, Qt::LeftButton);

        // Refused: nothing written, the request stays for the next try.
        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("300"));
        {
            ModalCatcher refusal;
            QVERIFY(!m_window->saveFile());
            QCOMPARE(refusal.seen().size(), 1);
        }
        QVERIFY(button->isChecked());
        QVERIFY(m_window->isWindowModified());

        setFieldText(m_window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("30"));
        QVERIFY(m_window->saveFile());
        QVERIFY(!button->isChecked());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!shownTitle(m_window.get()).contains(QLatin1Char('*')));
    }

    void openingUnticksTheRequests_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("the same file again") << true;
        QTest::newRow("another file") << false;
    }

    // Opening a file, the same one again included, unticks every request
    // without carrying it out: the next save of that file writes none.
    void openingUnticksTheRequests()
    {
        QFETCH(bool, sameFile);
        const QString other = m_dir.filePath(QStringLiteral("other.zst"));
        quelmar::fixture::writeSampleState(local(other));
        m_window->characterPage(0)->maxExperienceBox()->setChecked(true);
        control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_1"))->setChecked(true);
        m_window->tabStrip()->setSelectedTab(3);
        QTest::mouseClick(control<QPushButton>(m_window.get(), QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(m_window->isWindowModified());

        const QString opened = sameFile ? m_sample : other;
        QVERIFY(m_window->openFile(opened));

        QVERIFY(!m_window->characterPage(0)->maxExperienceBox()->isChecked());
        QVERIFY(!control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_1"))->isChecked());
        QVERIFY(!m_window->itemStorageOn());
        QVERIFY(!m_window->isWindowModified());
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("999"));
        QVERIFY(m_window->saveFile());
        const std::vector<std::size_t> changed =
            changedOffsets(m_before, quelmar::fixture::readBytes(local(opened)));
        QCOMPARE(offsetList(changed), offsetList({10719, 10720}));
    }

    // Change an enemy's HP, tick its kill box, switch the item storage on and
    // save; open the same file again, then another: nothing of that shows as
    // an unsaved change of the other file, and leaving asks nothing.
    void noPhantomChangeAfterSavedRequests()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.zst"));
        quelmar::fixture::writeSampleState(local(other));
        m_window->tabStrip()->setSelectedTab(3);
        setFieldText(m_window.get(), QStringLiteral("txtHP_0"), QStringLiteral("77"));
        control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_0"))->setChecked(true);
        QTest::mouseClick(control<QPushButton>(m_window.get(), QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(m_window->saveFile());

        QVERIFY(m_window->openFile(m_sample));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(m_window->openFile(other));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!shownTitle(m_window.get()).contains(QLatin1Char('*')));

        ModalCatcher catcher;
        QVERIFY(m_window->close());
        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
    }

    // A save edits the file itself: other names for it, hard links and
    // symbolic links, see the change, and the file keeps its inode and mode.
    void savesInPlace()
    {
        const QString target = m_dir.filePath(QStringLiteral("target.zst"));
        const QString hardLink = m_dir.filePath(QStringLiteral("hard.zst"));
        const QString symbolicLink = m_dir.filePath(QStringLiteral("soft.zst"));
        quelmar::fixture::writeSampleState(local(target));
        QVERIFY(::chmod(local(target).c_str(), 0640) == 0);
        QVERIFY(::link(local(target).c_str(), local(hardLink).c_str()) == 0);
        QVERIFY(::symlink("target.zst", local(symbolicLink).c_str()) == 0);
        const ino_t inode = inodeOf(target);

        QVERIFY(m_window->openFile(symbolicLink));
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("999"));
        QVERIFY(m_window->saveFile());

        QCOMPARE(QFileInfo(symbolicLink).symLinkTarget(), target);
        QCOMPARE(inodeOf(target), inode);
        QCOMPARE(modeOf(target), mode_t{0640});
        const std::vector<std::uint8_t> saved = quelmar::fixture::readBytes(local(target));
        QCOMPARE(storedNumber(saved, *quelmar::findFieldByName("char1.power")), 999u);
        QVERIFY(quelmar::fixture::readBytes(local(hardLink)) == saved);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 4);
    }

    // Save writes to the file that was opened even when the working folder
    // has changed since, and even when the path was relative.
    void relativePathSavesToTheOpenedFile()
    {
        const QString home = QDir::currentPath();
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const bool loaded = m_window->openFile(QStringLiteral("sample.zst"));
        QDir::setCurrent(elsewhere.path());
        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("999"));
        const bool saved = m_window->saveFile();
        QDir::setCurrent(home);
        QVERIFY(loaded);
        QVERIFY(saved);
        QCOMPARE(storedNumber(quelmar::fixture::readBytes(local(m_sample)), *quelmar::findFieldByName("char1.power")),
                 999u);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void pathThroughALinkAndDotDot_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative") << true;
    }

    // "link/../file" names the file beside the link's target, as the system
    // reads it, not the one a purely textual tidy-up of the path would give.
    void pathThroughALinkAndDotDot()
    {
        QFETCH(bool, relative);
        QDir dir(m_dir.path());
        QVERIFY(dir.mkpath(QStringLiteral("real/inner")));
        QVERIFY(::symlink("real/inner", local(dir.filePath(QStringLiteral("link"))).c_str()) == 0);
        const QString meant = dir.filePath(QStringLiteral("real/sample.zst"));
        quelmar::fixture::writeSampleState(local(meant));
        std::vector<std::uint8_t> decoy = m_before;
        decoy[10719] = 0x09; // Character 1's power becomes 777
        decoy[10720] = 0x03;
        quelmar::fixture::writeBytes(local(m_sample), decoy);
        const QString path = QStringLiteral("link/../sample.zst");

        const QString home = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const bool loaded = m_window->openFile(relative ? path : dir.filePath(path));
        QDir::setCurrent(home);
        QVERIFY(loaded);
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtPow_0")), QStringLiteral("300"));

        setFieldText(m_window.get(), QStringLiteral("txtPow_0"), QStringLiteral("999"));
        QVERIFY(m_window->saveFile());
        QCOMPARE(storedNumber(quelmar::fixture::readBytes(local(meant)), *quelmar::findFieldByName("char1.power")), 999u);
        QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == decoy);
        QVERIFY(editor_test::shownTitle(m_window.get()).contains(QLatin1String(" - sample.zst")));
    }

    void fileChangedSinceOpen_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("killEnemy3");
        QTest::addColumn<bool>("fillItems");
        QTest::addColumn<QString>("reason");
        for (const ChangedFile& row : kChangedFiles) {
            QTest::newRow(row.name) << static_cast<int>(row.change) << qint64{row.size} << row.killEnemy3
                                    << row.fillItems << QString::fromLatin1(row.reason);
        }
    }

    // Nothing is written, nothing is created, the window keeps the edits.
    void fileChangedSinceOpen()
    {
        QFETCH(int, change);
        QFETCH(qint64, size);
        QFETCH(bool, killEnemy3);
        QFETCH(bool, fillItems);
        QFETCH(QString, reason);
        if (static_cast<Change>(change) == Change::ReadOnly && ::geteuid() == 0)
            QSKIP("the superuser writes to read-only files");
        switch (static_cast<Change>(change)) {
        case Change::Removed:
            QVERIFY(QFile::remove(m_sample));
            break;
        case Change::ReplacedByFolder:
            QVERIFY(QFile::remove(m_sample));
            QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sample.zst")));
            break;
        case Change::CutShort:
            QVERIFY(QFile::resize(m_sample, size));
            break;
        case Change::ReadOnly:
            QVERIFY(QFile::setPermissions(m_sample, QFile::ReadOwner));
            break;
        }
        const QFileInfo info(m_sample);
        const std::vector<std::uint8_t> before =
            info.isFile() ? quelmar::fixture::readBytes(local(m_sample)) : std::vector<std::uint8_t>{};
        editor_test::control<QCheckBox>(m_window.get(), QStringLiteral("chkKill_2"))->setChecked(killEnemy3);
        if (fillItems)
            QTest::mouseClick(editor_test::control<QPushButton>(m_window.get(), QStringLiteral("Command1")), Qt::LeftButton);
        setFieldText(m_window.get(), QStringLiteral("txtHPL_0"), QStringLiteral("2"));

        ModalCatcher catcher;
        const bool saved = m_window->saveFile();

        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        if (reason.isEmpty()) {
            QVERIFY2(saved, qPrintable(catcher.describe()));
            QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtHPL_0")), QStringLiteral("2"));
            QCOMPARE(QFileInfo(m_sample).size(), size);
            return;
        }
        QVERIFY(!saved);
        SeenModal box;
        QVERIFY2(catcher.oneMessageBox(&box), qPrintable(catcher.describe()));
        QVERIFY(!box.busyPointer);
        QCOMPARE(box.text, QStringLiteral("Could not save sample.zst."));
        QCOMPARE(box.informativeText, QDir::toNativeSeparators(m_sample) + QStringLiteral("\n\n") + reason);
        QCOMPARE(fieldText(m_window.get(), QStringLiteral("txtHPL_0")), QStringLiteral("2"));
        QCOMPARE(m_window->currentFile(), m_sample);
        const QFileInfo now(m_sample);
        QCOMPARE(now.exists(), info.exists());
        QCOMPARE(now.isFile(), info.isFile());
        if (now.isFile())
            QVERIFY(quelmar::fixture::readBytes(local(m_sample)) == before);
    }

private:
    QTemporaryDir m_dir;
    QString m_sample;
    std::vector<std::uint8_t> m_before;
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(SaveTest)
#include "save_test.moc"
