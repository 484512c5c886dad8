// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor window as it opens: every control's kind, place, caption or
// limit and first state, the menus and the dialog settings, and whether the
// chosen font lets every caption show whole in the tiny layout.
#include "editor_test_support.h"

#include "state/game/spell_list.h"
#include "ui/about/maker_address.h"
#include "ui/editor/container_pane.h"
#include "ui/editor/limited_line_edit.h"
#include "ui/editor/open_file_dialog.h"
#include "ui/editor/reversible_scroll_bar.h"
#include "ui/editor/tab_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>

using namespace editor_test;

namespace {

enum class Kind { Label, TextBox, CheckBox, ComboBox, Pane, ScrollBar, Button };

struct Rect {
    int left, top, width, height;
};

struct ControlRow {
    QString name;
    Kind kind;
    QString parent;
    Rect twips;
    QString caption; // labels, check boxes and buttons
    int limit = 0;   // text boxes
};

const QString kOffCaption = QStringLiteral("Max out Item Storage                                    OFF");

// The two character pages share one layout; only the names differ.
struct CharacterControl {
    const char* name[2];
    Kind kind;
    Rect twips;
    const char* caption;
    int limit;
};

const CharacterControl kCharacterControls[] = {
    {{"lblEditor_0", "lblEditor_13"}, Kind::Label, {120, 120, 435, 195}, "Level:", 0},
    {{"txtLevel_0", "txtLevel_1"}, Kind::TextBox, {720, 120, 975, 285}, "", 2},
    {{"lblEditor_1", "lblEditor_12"}, Kind::Label, {120, 480, 270, 195}, "HP:", 0},
    {{"txtHPL_0", "txtHPL_1"}, Kind::TextBox, {720, 480, 615, 285}, "", 4},
    {{"txtHPR_0", "txtHPR_1"}, Kind::TextBox, {1440, 480, 615, 285}, "", 4},
    {{"lblEditor_2", "lblEditor_11"}, Kind::Label, {120, 840, 285, 195}, "MP:", 0},
    {{"txtMPL_0", "txtMPL_1"}, Kind::TextBox, {720, 840, 615, 285}, "", 4},
    {{"txtMPR_0", "txtMPR_1"}, Kind::TextBox, {1440, 840, 615, 285}, "", 4},
    {{"lblEditor_6", "lblEditor_7"}, Kind::Label, {120, 1200, 480, 195}, "Guard:", 0},
    {{"txtGuard_0", "txtGuard_1"}, Kind::TextBox, {720, 1200, 975, 285}, "", 4},
    {{"lblEditor_3", "lblEditor_10"}, Kind::Label, {2280, 120, 495, 195}, "Power:", 0},
    {{"txtPow_0", "txtPow_1"}, Kind::TextBox, {2880, 120, 855, 285}, "", 3},
    {{"lblEditor_4", "lblEditor_9"}, Kind::Label, {2280, 480, 480, 195}, "Magic:", 0},
    {{"txtMag_0", "txtMag_1"}, Kind::TextBox, {2880, 480, 855, 285}, "", 3},
    {{"lblEditor_5", "lblEditor_8"}, Kind::Label, {2280, 840, 510, 195}, "Speed:", 0},
    {{"txtSpe_0", "txtSpe_1"}, Kind::TextBox, {2880, 840, 855, 285}, "", 3},
    {{"chkExp_0", "chkExp_1"}, Kind::CheckBox, {2280, 1200, 1575, 255}, "Max Exp. Points", 0},
    {{"HScroll1_0", "HScroll1_1"}, Kind::ScrollBar, {120, 3240, 3735, 135}, "", 0},
};

const int kSpellColumnLeft[] = {120, 1440, 2760, 4080};
const int kSpellRowTop[] = {120, 480, 840, 1200};

QList<ControlRow> controlRows()
{
    QList<ControlRow> rows;
    for (int page = 0; page < 3; ++page)
        rows.append({QStringLiteral("picOptions_%1").arg(page), Kind::Pane, QStringLiteral("clientArea"),
                     {240, 480, 3855, 3495}, {}, 0});
    for (int page = 0; page < 2; ++page) {
        const QString parent = QStringLiteral("picOptions_%1").arg(page);
        for (const CharacterControl& c : kCharacterControls)
            rows.append({QString::fromLatin1(c.name[page]), c.kind, parent, c.twips,
                         QString::fromLatin1(c.caption), c.limit});
        const QString pane = QStringLiteral("pic_%1").arg(page);
        rows.append({pane, Kind::Pane, parent, {0, 1560, page == 0 ? 5535 : 5415, 1695}, {}, 0});
        for (int slot = 0; slot < 16; ++slot)
            rows.append({QStringLiteral("cboMagic%1_%2").arg(page + 1).arg(slot), Kind::ComboBox, pane,
                         {kSpellColumnLeft[slot / 4], kSpellRowTop[slot % 4], 1215, 315}, {}, 0});
    }
    const QString battle = QStringLiteral("picOptions_2");
    const int enemyTop[] = {120, 600, 1080};
    for (int enemy = 0; enemy < 3; ++enemy) {
        rows.append({QStringLiteral("lblEditor_%1").arg(14 + enemy), Kind::Label, battle,
                     {120, enemyTop[enemy], 1035, 195}, QStringLiteral("Enemy #%1 HP:").arg(enemy + 1), 0});
        rows.append({QStringLiteral("txtHP_%1").arg(enemy), Kind::TextBox, battle,
                     {1320, enemyTop[enemy], 1215, 285}, {}, 4});
        rows.append({QStringLiteral("chkKill_%1").arg(enemy), Kind::CheckBox, battle,
                     {2640, enemyTop[enemy], 1095, 255}, QStringLiteral("Kill it for me"), 0});
    }
    rows.append({QStringLiteral("lblEditor_17"), Kind::Label, battle, {120, 1680, 900, 195},
                 QStringLiteral("Gold Pieces:"), 0});
    rows.append({QStringLiteral("txtGP"), Kind::TextBox, battle, {1080, 1680, 2655, 285}, {}, 7});
    rows.append({QStringLiteral("Command1"), Kind::Button, battle, {120, 2040, 3615, 375}, kOffCaption, 0});
    rows.append({QStringLiteral("Label1"), Kind::Label, battle, {1080, 3120, 2655, 255},
                 QString::fromLatin1(kMakerWebAddress), 0});
    return rows;
}

bool isOfKind(const QWidget* widget, Kind kind)
{
    switch (kind) {
    case Kind::Label: return qobject_cast<const QLabel*>(widget);
    case Kind::TextBox: return qobject_cast<const LimitedLineEdit*>(widget);
    case Kind::CheckBox: return qobject_cast<const QCheckBox*>(widget);
    case Kind::ComboBox: return qobject_cast<const QComboBox*>(widget);
    case Kind::Pane: return qobject_cast<const ContainerPane*>(widget);
    case Kind::ScrollBar: return qobject_cast<const ReversibleScrollBar*>(widget);
    case Kind::Button: return qobject_cast<const QPushButton*>(widget);
    }
    return false;
}

QStyleOptionButton buttonOption(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

} // namespace

Q_DECLARE_METATYPE(ControlRow)

class EditorLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_window = shownWindow(); }
    void cleanupTestCase() { m_window.reset(); }

    void window()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quelmar Save State Editor v1.0"));
        const QWidget* client = m_window->centralWidget();
        QCOMPARE(client->size(), QSize(287, 280));
        // The client area lies below the menu bar, which takes none of it.
        QCOMPARE(client->y(), m_window->menuBar()->geometry().bottom() + 1);
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(32, 32)));
        const QPoint screenCentre = m_window->screen()->availableGeometry().center();
        QVERIFY2((m_window->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
                 "the window opens centred on the screen");
    }

    void controls_data()
    {
        QTest::addColumn<ControlRow>("row");
        for (const ControlRow& row : controlRows())
            QTest::newRow(qPrintable(row.name)) << row;
    }

    void controls()
    {
        QFETCH(ControlRow, row);
        QWidget* widget = control(m_window.get(), row.name);
        QVERIFY2(widget, "no control of that name");
        QVERIFY(isOfKind(widget, row.kind));
        QCOMPARE(widget->parentWidget()->objectName(), row.parent);
        QCOMPARE(widget->geometry(), twipsRectPx(row.twips.left, row.twips.top, row.twips.width, row.twips.height));
        QVERIFY(widget->isEnabled());

        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), row.caption);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), row.caption);
            QVERIFY(!button->isChecked());
        }
        if (auto* box = qobject_cast<LimitedLineEdit*>(widget)) {
            QCOMPARE(box->typingLimit(), row.limit);
            QCOMPARE(box->text(), QString());
        }
        if (auto* pane = qobject_cast<ContainerPane*>(widget))
            QCOMPARE(pane->leftTwips(), row.twips.left);
        if (auto* bar = qobject_cast<ReversibleScrollBar*>(widget)) {
            QCOMPARE(bar->scrollMinimum(), 0);
            QCOMPARE(bar->scrollMaximum(), -1500);
            QCOMPARE(bar->singleStep(), 50);
            QCOMPARE(bar->pageStep(), 200);
            QCOMPARE(bar->scrollValue(), 0);
        }
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            QVERIFY(box->isEditable());
            QCOMPARE(box->count(), quelmar::kSpellEntryCount);
            for (int i = 0; i < box->count(); ++i)
                QCOMPARE(box->itemText(i).toStdString(), std::string(quelmar::spellList()[static_cast<std::size_t>(i)].text));
            QCOMPARE(box->currentIndex(), -1);
            QCOMPARE(box->currentText(), QString());
        }
    }

    void itemStorageCaptionAndAddress()
    {
        const auto* button = control<QPushButton>(m_window.get(), QStringLiteral("Command1"));
        QCOMPARE(button->text().size(), 59);
        QVERIFY(!m_window->itemStorageOn());
        QCOMPARE(QString::fromLatin1(kMakerWebAddress).size(), 32);
    }

    void tabStripAndStacking()
    {
        const TabStrip* strip = m_window->tabStrip();
        QCOMPARE(strip->objectName(), QStringLiteral("tbsOptions"));
        QCOMPARE(strip->geometry(), twipsRectPx(120, 120, 4095, 3975));
        QCOMPARE(strip->tabCount(), 3);
        QCOMPARE(strip->tabText(0), QStringLiteral("Character 1"));
        QCOMPARE(strip->tabText(1), QStringLiteral("Character 2"));
        QCOMPARE(strip->tabText(2), QStringLiteral("Battle"));
        QCOMPARE(strip->selectedTab(), 1);
        QCOMPARE(m_window->focusWidget(), strip);

        // The row of tabs stays clear of the pages, which would hide its lower part.
        const QWidget* client = m_window->centralWidget();
        for (int i = 0; i < strip->tabCount(); ++i)
            QVERIFY(strip->mapTo(client, strip->tabRect(i).bottomLeft()).y() < m_window->page(0)->y());

        // All three pages lie in front of the strip, the first one on top;
        // the two behind it are hidden, so that nothing of them shows through
        // it (a style sheet may leave the front page's background unpainted).
        for (const QPoint& point : {QPoint(20, 40), QPoint(150, 150), QPoint(270, 260)})
            QCOMPARE(pageOf(client->childAt(point)), 0);
        for (int index = 0; index < EditorWindow::kPageCount; ++index) {
            QCOMPARE(m_window->page(index)->leftTwips(), 240);
            QVERIFY(m_window->page(index)->isEnabled());
            QCOMPARE(m_window->page(index)->isVisible(), index == 0);
        }
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("menuCaption");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("File") << QStringLiteral("mnuFile") << QStringLiteral("&File")
                              << QStringList{"mnuFileOpen", "mnuFileRecent", "mnuFileSave", "mnuFileSaveAs",
                                             "mnuFileRestoreBackup", "mnuFileSep", "mnuFileExit"}
                              << QStringList{"&Open", "Open Re&cent", "&Save", "Save &As…", "&Restore Backup…", "",
                                             "&Exit"}
                              << QStringList{"Ctrl+O", "", "Ctrl+S", "Ctrl+Shift+S", "", "", "Ctrl+Q"};
        QTest::newRow("Help") << QStringLiteral("mnuHelp") << QStringLiteral("&Help")
                              << QStringList{"mnuFileHelp", "mnuHelpSep", "mnuFileAbout"}
                              << QStringList{"&Help", "", "&About"} << QStringList{"F1", "", ""};
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, menuCaption);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shortcuts);
        const auto* found = control<QMenu>(m_window.get(), menu);
        QVERIFY(found);
        QVERIFY(m_window->menuBar()->actions().contains(found->menuAction()));
        QCOMPARE(found->title(), menuCaption);
        const QList<QAction*> actions = found->actions();
        QCOMPARE(actions.size(), entries.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), entries[i]);
            QCOMPARE(actions[i]->isSeparator(), captions[i].isEmpty());
            if (!actions[i]->isSeparator())
                QCOMPARE(actions[i]->text(), captions[i]);
            QCOMPARE(actions[i]->shortcut(), QKeySequence(shortcuts[i]));
            QVERIFY(actions[i]->isEnabled());
            QVERIFY(!actions[i]->isCheckable());
        }
    }

    void openFileDialogSettings()
    {
        const OpenFileDialog* dialog = m_window->openFileDialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("OSdlg"));
        QCOMPARE(dialog->filter(), QStringLiteral("Zsnes Saved State Files (*.zs*)|*.zs*|"));
        QCOMPARE(dialog->fileName(), QString());
    }

    // Whatever the font, every caption must show whole in its small control.
    void captionsFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("label Level") << "lblEditor_0" << "Level:";
        QTest::newRow("label Guard") << "lblEditor_6" << "Guard:";
        QTest::newRow("label Power") << "lblEditor_3" << "Power:";
        QTest::newRow("label Magic") << "lblEditor_4" << "Magic:";
        QTest::newRow("label Speed") << "lblEditor_5" << "Speed:";
        QTest::newRow("label HP") << "lblEditor_1" << "HP:";
        QTest::newRow("label MP") << "lblEditor_2" << "MP:";
        QTest::newRow("label enemy") << "lblEditor_14" << "Enemy #1 HP:";
        QTest::newRow("label gold") << "lblEditor_17" << "Gold Pieces:";
        QTest::newRow("web address") << "Label1" << QString::fromLatin1(kMakerWebAddress);
        QTest::newRow("max experience") << "chkExp_0" << "Max Exp. Points";
        QTest::newRow("kill") << "chkKill_0" << "Kill it for me";
        QTest::newRow("item storage off") << "Command1" << kOffCaption;
        QTest::newRow("item storage on") << "Command1" << "Max out Item Storage                                     ON";
        // Loaded values may be longer than what can be typed; they still show whole.
        QTest::newRow("level 255") << "txtLevel_0" << "255";
        QTest::newRow("HP 65535") << "txtHPL_0" << "65535";
        QTest::newRow("power 65535") << "txtPow_1" << "65535";
        QTest::newRow("enemy HP 65535") << "txtHP_2" << "65535";
        QTest::newRow("gold minimum") << "txtGP" << "-2147483648";
        for (const quelmar::SpellEntry& entry : quelmar::spellList())
            QTest::newRow(entry.text.data()) << "cboMagic1_12" << QString::fromLatin1(entry.text.data());
        // A code the list has no entry for shows with its number, up to three digits.
        for (int code = 0; code <= 255; ++code) {
            if (quelmar::spellIndexForCode(static_cast<std::uint8_t>(code)))
                continue;
            const std::string text = quelmar::spellTextForCode(static_cast<std::uint8_t>(code));
            QTest::newRow(text.c_str()) << "cboMagic1_12" << QString::fromStdString(text);
        }
    }

    void captionsFit()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* widget = control(m_window.get(), name);
        QVERIFY(widget);
        QRect room;
        if (auto* checkBox = qobject_cast<QCheckBox*>(widget)) {
            const QStyleOptionButton option = buttonOption(checkBox);
            room = widget->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, widget);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const QStyleOptionButton option = buttonOption(button);
            room = widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            widget = combo->lineEdit();
            room = widget->contentsRect().adjusted(2, 0, -2, 0); // QLineEdit's own text margin
        } else if (qobject_cast<QLineEdit*>(widget)) {
            QStyleOptionFrame option;
            option.initFrom(widget);
            option.lineWidth = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, widget);
            room = widget->style()->subElementRect(QStyle::SE_LineEditContents, &option, widget).adjusted(2, 0, -2, 0);
        } else {
            room = widget->contentsRect();
        }
        const QFontMetrics metrics = widget->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(text) <= room.width(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(metrics.horizontalAdvance(text)).arg(room.width())));
        QVERIFY2(metrics.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 px high text in %2 px").arg(metrics.height()).arg(room.height())));
    }

private:
    std::unique_ptr<EditorWindow> m_window;
};

QTEST_MAIN(EditorLayoutTest)
#include "editor_layout_test.moc"
