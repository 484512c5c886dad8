// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help_text.h"

#include "state/store/backup_store.h"
#include "state/game/field_description.h"
#include "state/game/field_map.h"
#include "ui/editor/typing_limits.h"

#include <QStringList>

namespace {

// A row of the table of boxes: the caption the window shows, the field whose
// values the row describes (Character 1 and Enemy 1 stand for all of theirs),
// and what the box holds, in the help's own words.
struct BoxRow {
    const char* caption;
    const char* field;
    const char* holds;
};

constexpr BoxRow kCharacterRows[] = {
    {"Level", "char1.level", "The character's level."},
    {"HP (two boxes)", "char1.hp_left", "Hit points, a left and a right value."},
    {"MP (two boxes)", "char1.mp_left", "Magic points, a left and a right value."},
    {"Power", "char1.power", "The character's power."},
    {"Magic", "char1.magic", "The character's magic; a larger number turns into 255 as you type it."},
    {"Speed", "char1.speed", "The character's speed; a larger number turns into 255 as you type it."},
    {"Guard", "char1.guard", "The character's guard."},
    {"Spell slots 1 to 16", "char1.spell1", "The character's sixteen spells, in four columns."},
    {"Max Exp. Points", "char1.max_exp", "Whether a save sets the experience."},
};

constexpr BoxRow kBattleRows[] = {
    {"Enemy #1 HP to Enemy #3 HP", "enemy1.hp", "The hit points of the enemies in the current battle."},
    {"Kill it for me", "enemy1.kill", "Whether a save marks the enemy beside it as killed."},
    {"Gold Pieces", "gold", "The party's gold."},
    {"Max out Item Storage", "item_storage", "Whether a save fills the item storage: the button shows OFF or ON, "
                                             "and pressing it switches."},
};

struct KeyRow {
    const char* keys;
    const char* action;
};

constexpr KeyRow kKeys[] = {
    {"Tab, Shift+Tab", "Next or previous box on the page"},
    {"Ctrl+Tab, Ctrl+Page Down", "Next page, from any box"},
    {"Ctrl+Shift+Tab, Ctrl+Page Up", "Previous page, from any box"},
    {"Left, Right", "On the page tabs: choose a page"},
    {"Up, Down", "In a spell slot: the previous or next spell of the list"},
    {"Alt+Down", "In a spell slot: open the list"},
    {"Left, Right, Page Up, Page Down, Home, End",
     "On the scroll bar: move the spells sideways (a slot that takes the focus scrolls into view by itself)"},
    {"Space", "Tick a box, press the Max out Item Storage button"},
    {"Ctrl+O, Ctrl+S", "Open a save state, save it"},
    {"Ctrl+Shift+S", "Save As"},
    {"Ctrl+Q", "Exit"},
    {"F1", "This help"},
};

QString escaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

const QString kTableStart = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\" width=\"100%\" "
                                           "style=\"border-collapse: collapse\" border=\"1\">");

QString boxTable(const BoxRow* rows, std::size_t count)
{
    QString html = kTableStart + QStringLiteral("<tr><th align=\"left\">Box</th><th align=\"left\">Holds</th>"
                                                "<th align=\"left\">Takes</th></tr>");
    for (std::size_t i = 0; i < count; ++i) {
        const quelmar::Field* field = quelmar::findFieldByName(rows[i].field);
        Q_ASSERT_X(field, "helpHtml", rows[i].field);
        const QString takes =
            field ? QString::fromStdString(quelmar::allowedValuesText(*field, typingLimit(field->control))) : QString();
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(escaped(rows[i].caption), escaped(rows[i].holds), takes.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

QString keyTable()
{
    QString html = kTableStart + QStringLiteral("<tr><th align=\"left\">Keys</th>"
                                                "<th align=\"left\">What they do</th></tr>");
    for (const KeyRow& row : kKeys)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(escaped(row.keys), escaped(row.action));
    return html + QStringLiteral("</table>");
}

} // namespace

QString helpHtml()
{
    QStringList parts;
    parts << QStringLiteral(
        "<h2>Quelmar Save State Editor</h2>"
        "<p>The editor changes the values in a Quelmar save state written by ZSNES (<i>*.zst</i>, <i>*.zs1</i> "
        "to <i>*.zs9</i>), Snes9x (<i>*.000</i>, <i>*.frz</i>), RetroArch with a Snes9x, bsnes, "
        "bsnes-mercury, Beetle Supafaust or Mesen-S core (<i>*.state</i>), mednafen (<i>*.mc0</i> to <i>*.mc9</i>), ares (<i>*.bs1</i> to "
        "<i>*.bs9</i>), Mesen 2 (<i>*.mss</i>) or standalone bsnes (<i>*.bsz</i>), plain or compressed. "
        "Open one with File &gt; Open, change the values on the three pages, and write them back with "
        "File &gt; Save. A bsnes <i>.bsz</i> holds every state of a game: opening it asks which one to edit "
        "(the one saved last is chosen), and a save changes that one alone.</p>"
        "<p>The open dialog starts on every emulator's file names, beside the open file or in the folder you "
        "last used, and remembers the file type you last chose; its sidebar, and Save As's, names the folders "
        "where the emulators on this computer keep their states. File &gt; Open Recent lists the last ten "
        "states opened, with the kind of state and folder of each. Save As offers the open file's name, and "
        "gives a name typed without an extension the open file's, so that its emulator still lists the copy. "
        "A file is recognised by what it holds, whatever its name; the "
        "title names the emulator that wrote it, unless it is a ZSNES state. Another emulator's state, or one "
        "the editor cannot read, is refused with a message that says what the file is.</p>");

    parts << QStringLiteral("<h3>Character 1 and Character 2</h3>"
                            "<p>Each character's page holds the character's statistics and spells.</p>")
          << boxTable(kCharacterRows, std::size(kCharacterRows));
    parts << QStringLiteral(
        "<p>The scroll bar below the spells brings the columns on the right into view. A spell slot takes an "
        "entry of the list (24-Heal 1), an entry's name alone in any case (heal 1), or a spell code from 0 to "
        "255, which may be followed by a hyphen and anything, as the entries are written (199, or 24-Heal 1). "
        "Anything else is refused when you save, and nothing is written. A code without an entry in the list "
        "shows with the word Unknown (199-Unknown); its tooltip tells the code, and left as it is, saving "
        "writes the same code back.</p>");
    parts << QStringLiteral("<h3>Battle</h3>") << boxTable(kBattleRows, std::size(kBattleRows));
    parts << QStringLiteral(
        "<h3>Numbers</h3>"
        "<p>Numbers may have decimals; they are rounded to the nearest whole number, a half to the even one "
        "(2.5 gives 2). Level, Magic and Speed must hold a number and nothing else; the other boxes read the "
        "number their text begins with (12abc is 12, an empty box is 0). A box takes only as many characters "
        "as the game's values usually need; a longer value loaded from a file is shown whole and saved back "
        "as it is.</p>"
        "<p>Every box's tooltip, and what a screen reader says about it, gives the same values.</p>"
        "<p>Before a save stores a number that its box does not show plainly (a text such as abc, 12abc or "
        "2.5, an empty box, or a number the box's length cut as you typed it, 150 left as 15), it lists those "
        "boxes with the value each would get and asks: Save Anyway stores them, Cancel writes nothing and "
        "takes you to the first box. A key the box's length refuses beeps and shows the tooltip with what the "
        "box takes, and the box stays marked in pale red until you change its text.</p>");
    parts << QStringLiteral(
        "<h3>Requests: Max Exp. Points, Kill it for me, Max out Item Storage</h3>"
        "<p>These are not values of the file but requests for the next save. A ticked request is a change "
        "that is not saved yet: the title shows * and leaving asks whether to save. It applies only to the "
        "file it was ticked for, and only once: a successful save carries it out and unticks it, and opening "
        "a file, another one or the same one again, unticks it without carrying it out. A save that fails "
        "or is cancelled keeps it ticked.</p>");

    parts << QStringLiteral("<h3>Keyboard</h3>") << keyTable();

    // The folder as it is for this user, beside the variable that names it.
    const QString backups = QString::fromStdString(quelmar::BackupStore::defaultRoot());
    const QString here = backups.isEmpty()
                             ? QString()
                             : QStringLiteral(" (here: <i>%1/</i>)").arg(backups.toHtmlEscaped());
    parts << QStringLiteral(
        "<h3>What Save does to the file</h3>"
        "<p>Save writes into the file that is open. Only the values above change; everything else the "
        "emulator keeps in the file stays as it was.</p>"
        "<p>A save is all or nothing. Every value is checked before the file is touched: if any is refused, "
        "nothing is written and a message lists what to correct.</p>"
        "<p>An uncompressed state is written in place: only the bytes of the values change, and if the disk "
        "refuses a write halfway, the bytes already written are put back. The file stays the same file, with "
        "its hard links.</p>"
        "<p>A compressed state (the title says gzip or rzip) changes as a whole when one value changes, so "
        "Save writes a new file beside it, compressed the same way, and renames it over the old one; until "
        "then the old file is untouched. The new file keeps the old one's owner and rights, and a symbolic "
        "link still leads to it, but another hard link to the file keeps the old contents. Saving needs the "
        "right to write in the file's folder.</p>"
        "<p>Save As over an existing file replaces it the same way, whole, so it holds either the old "
        "contents or the whole copy; your changes are then saved into the copy.</p>"
        "<p>If the emulator saved the file again since you opened it, Save names the values that changed "
        "and asks. Write Only My Changes (the default) writes the values you changed onto the file as the "
        "emulator left it, so its newer values of the others stay; Overwrite writes all your values over "
        "them; Reload shows them and discards your changes.</p>"
        "<p>If the editor is killed or the power fails in the middle of a save, the next time the file is "
        "opened it is put back as it was before that save, and a message says so.</p>"
        "<p>Before every save, and before Save As writes over a file, a copy of the file as it was is kept in "
        "<i>$XDG_DATA_HOME/quelmar-editor/backups/</i>%1. File &gt; Restore Backup&#8230; lists the copies, "
        "each with the values in which it differs from the file now, and puts the one you choose back; so does "
        "<code>quelmar-state restore FILE</code> on the command line.</p>"
        "<p>A logout, a shutdown or a signal ends the editor at once, without a question. Changes not yet "
        "saved are kept, and offered back the next time you open the same file.</p>")
                 .arg(here);
    return parts.join(QString());
}
