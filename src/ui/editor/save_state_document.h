// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The save state open in the editor: its path, what was loaded from it, and
// a watch on the file, so that the window can tell whether a save would
// change anything and whether another program (the emulator saving the slot
// again) changed the file meanwhile. The window shows the values; this keeps
// track of the file.
#pragma once

#include "restore_backup_dialog.h"
#include "state/formats/load_state.h"
#include "state/transaction/save_state.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

class SaveStateDocument : public QObject {
    Q_OBJECT
public:
    explicit SaveStateDocument(QObject* parent = nullptr);

    /// The file being edited, absolute; empty before the first successful load.
    [[nodiscard]] QString path() const { return m_path; }
    /// Which of the states of an archive of several (a bsnes .bsz) is
    /// edited, as the core names it ("Quick/Slot 1"); empty for any other file.
    [[nodiscard]] QString slot() const { return m_slot; }
    /// The file, and the slot after a colon when there is one: what the
    /// command line takes, and what unsaved edits are kept under.
    [[nodiscard]] QString stateName() const;
    [[nodiscard]] bool isOpen() const { return !m_path.isEmpty(); }
    /// Whether the file could not be opened for writing when it was loaded.
    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }
    /// The values and bytes the window last showed from the file.
    [[nodiscard]] const quelmar::LoadResult& loaded() const { return m_loaded; }
    /// Whether the file on disk holds other values than those loaded, as far
    /// as the watch has seen.
    [[nodiscard]] bool changedOnDisk() const { return m_changedOnDisk; }

    /// Reads a save state, or one `slot` of an archive of several. On
    /// success it becomes this document's file (watched from now on) and the
    /// result holds its values; on failure nothing changes.
    quelmar::LoadResult load(const QString& path, const QString& slot = {});

    /// Makes `path` (a copy of the file, made by Save As) the document's file,
    /// keeping what was loaded: a save into it compares with those values.
    void switchTo(const QString& path);

    /// Takes values read from the document's own file as the loaded ones,
    /// e.g. after Save found that the file had changed and the user chose to
    /// overwrite what it holds now.
    void adopt(quelmar::LoadResult result);

    /// Writes a request into the file. Unless `overwrite` names the values the
    /// user agreed to write over, a file whose values differ from those loaded
    /// is not written (see SaveResult::changedOnDisk). A save that changes the
    /// file keeps a backup of it first, unless `keepBackup` is false.
    [[nodiscard]] quelmar::SaveResult save(const quelmar::SaveRequest& request,
                                           const quelmar::StateValues* overwrite = nullptr,
                                           bool keepBackup = true) const;

    /// The backups kept of the file, newest first, each with the fields in
    /// which it differs from what the file holds now, how many other bytes
    /// differ, and whether it holds the file as this document first loaded
    /// it; none, and why in `unusable`, when the backups folder is not safe
    /// to use.
    [[nodiscard]] std::vector<BackupChoice> backups(std::optional<quelmar::FileError>& unusable) const;

    /// Writes a backup back into the file, after keeping a backup of what it
    /// replaces. The window loads the file again afterwards.
    [[nodiscard]] quelmar::SaveResult restore(const quelmar::BackupEntry& backup) const;

    /// Puts right a save or restore of the file at `path` that was killed
    /// half-way (see quelmar::repairInterruptedSave); what to tell the user,
    /// or nothing.
    [[nodiscard]] static QString repairInterruptedSave(const QString& path);

    /// Whether saving the request now would change any byte of what was loaded.
    [[nodiscard]] bool wouldChange(const quelmar::SaveRequest& request) const;

signals:
    /// The file on disk now holds other values than those loaded; `now` is
    /// what a load reads from it. Changes to bytes outside the values (the
    /// game's own data, a kill marker) are taken in quietly and announced by
    /// loadedBytesChanged instead.
    void fileChangedOnDisk(const quelmar::LoadResult& now);
    /// The bytes a save is compared with changed on disk, the values did not.
    void loadedBytesChanged();

private:
    void onWatchedPathChanged();
    void checkDisk();
    void watch();

    QString m_path;
    QString m_slot;
    bool m_readOnly = false;
    bool m_changedOnDisk = false;
    quelmar::LoadResult m_loaded;
    // Each file as it was when it was first loaded here, by path: its length
    // and checksum, so that the backup that holds it (and undoes everything
    // done since) is told apart without keeping the file in memory.
    struct FileSum {
        qint64 size = 0;
        std::uint64_t checksum = 0;
    };
    QHash<QString, FileSum> m_firstLoaded;
    QFileSystemWatcher m_watcher;
    // Emulators write a slot in several steps; one look after they are done is enough.
    QTimer m_settle;
};
