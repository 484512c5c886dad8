// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The File menu's commands: Open, Save, Save As and Restore Backup, with the
// questions they ask on the way (unsaved edits, a file changed on disk, a
// backup that cannot be kept, a file that cannot be written). The window
// shows the values; the document keeps track of the file; this decides what
// happens between the two and tells the user.
#pragma once

#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <QObject>
#include <QString>

#include <optional>

class OpenFileDialog;
class SaveStateDocument;
class QWidget;

class FileCommands : public QObject {
    Q_OBJECT
public:
    /// Commands on the controls of `window` (which owns this object) and
    /// the file of `document`; Open asks through `openDialog`.
    FileCommands(QWidget* window, SaveStateDocument* document, OpenFileDialog* openDialog);

    /// File > Open: asks about unsaved edits, shows the dialog, loads the
    /// chosen file. A cancelled dialog loads nothing.
    void open();
    /// File > Save As…: asks for a file name, then saveFileAs().
    void saveAs();
    /// File > Restore Backup…: lists the backups of the open file and
    /// writes the chosen one back.
    void restoreBackup();

    /// Loads a save state into the controls and makes it the current file,
    /// with every request unticked (a request is made for one file as it
    /// was shown, see loadIntoControls). On failure (another emulator's state, a damaged container, …) the
    /// user is told the core's reason and the window stays as it was.
    /// Asks nothing about unsaved edits: the commands ask first. `path` may
    /// name one state of an archive of several after a colon, as
    /// quelmar-state takes it ("game.bsz:1"); an archive of several opened
    /// without one asks which state to open, and Cancel opens nothing.
    bool openFile(const QString& path);

    /// Writes the controls back into the current file (in place, or a
    /// compressed one replaced whole) and shows what the file then holds.
    /// Nothing is written unless every value can be stored; the user is told
    /// what was refused or what failed, and asked first when the file
    /// changed on disk since it was loaded.
    bool saveFile();

    /// Copies the current file to `path` and saves the edits into the copy,
    /// which becomes the current file. A file that `path` names already is
    /// kept in its own history of backups first, as a save keeps one; when
    /// that is impossible, the user is asked whether to go on without.
    bool saveFileAs(const QString& path);

    /// With unsaved edits, asks whether to save them before `whatNext`
    /// ("exiting", "opening another file"); false when the user cancels or
    /// the save fails.
    bool maybeSaveChanges(const QString& whatNext);

    /// Loads the current file again, e.g. when the user chose to see what
    /// another program wrote into it, or after a save; the requests are
    /// unticked, as by openFile.
    bool reload();

    /// Keeps the window's unsaved edits of the current file (see
    /// kept_edits.h), for a session that ends the editor without waiting.
    /// Nothing when they were kept or there were none, else why not.
    [[nodiscard]] std::optional<QString> keepUnsavedEdits() const;

signals:
    /// Values were read from the current file; the window shows them.
    void loaded(const quelmar::LoadResult& result);
    /// The current file is now another one (Save As), not yet loaded.
    void fileSwitched();
    /// A save or a restore wrote the file and the window shows what it now
    /// holds; `note` says so in a few words, "saved".
    void saved(const QString& note);
    /// Unsaved edits kept from an earlier session were put back into the
    /// controls; they are edits again.
    void keptEditsRestored();
    /// A save was refused, or cancelled at a question about the values;
    /// `field` is the first field it named, for the
    /// window to bring to the user.
    void fieldRefused(const quelmar::Field& field);

private:
    [[nodiscard]] QString currentFile() const;
    /// Asks before a save stores numbers that their boxes do not show
    /// plainly (see unclear_numbers.h); false when the user cancels, and the
    /// first such box then takes the focus.
    bool confirmUnclearNumbers(const quelmar::SaveRequest& request);
    /// Saves into the current file; `numbersConfirmed` when the user has
    /// been asked about unclear numbers for this save already.
    bool saveInPlace(bool keepBackupFirst, bool numbersConfirmed = false);
    [[nodiscard]] std::optional<QString> chooseSlot(const QString& path);
    bool loadIntoControls(const QString& path, const QString& slot);
    void offerKeptEdits();

    QWidget* m_window = nullptr;
    SaveStateDocument* m_document = nullptr;
    OpenFileDialog* m_openDialog = nullptr;
};
