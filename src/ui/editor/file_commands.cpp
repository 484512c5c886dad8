// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_commands.h"

#include "busy_cursor.h"
#include "field_controls.h"
#include "kept_edits.h"
#include "message_box.h"
#include "open_file_dialog.h"
#include "restore_backup_dialog.h"
#include "save_state_document.h"
#include "sidebar_places.h"
#include "slot_chooser_dialog.h"
#include "state_file_places.h"
#include "unclear_numbers.h"
#include "state/store/backup_store.h"
#include "state/store/backup_times.h"
#include "state/transaction/save_state.h"
#include "state/transaction/state_copy.h"
#include "state/formats/state_argument.h"
#include "state/formats/state_diff.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace {

// A question about changes on disk names this many fields, then counts the rest.
constexpr std::size_t kChangesNamed = 10;

// The field a refusal names first: the message lists them in this order.
const quelmar::Field* firstRefusedField(const quelmar::SaveRequest& request)
{
    for (const quelmar::FieldEdit& edit : request.edits) {
        if (!quelmar::convertFieldText(edit).ok())
            return edit.field;
    }
    return nullptr;
}

// The request with only the fields whose text stores other bytes than the
// value loaded: what the user changed. Requests stay, being changes too.
quelmar::SaveRequest onlyEditedFields(quelmar::SaveRequest request, const quelmar::StateValues& loaded)
{
    std::erase_if(request.edits, [&loaded](const quelmar::FieldEdit& edit) {
        for (const quelmar::FieldValue& value : loaded.fields) {
            if (value.field != edit.field)
                continue;
            const quelmar::ConvertedField now = quelmar::convertFieldText(edit);
            return now.ok() && now.bytes == quelmar::convertFieldText(quelmar::unchangedEdit(value)).bytes;
        }
        return false;
    });
    return request;
}

// The extension that makes a name one the open file's emulator gives its
// states: "zs1" for "Quelmar.zs1", "state.auto" for "game.state.auto" (whose
// "auto" alone no emulator reads); the last one when none does.
QString stateSuffixOf(const QString& fileName)
{
    const QStringList parts = fileName.split(QLatin1Char('.'));
    for (qsizetype first = parts.size() - 1; first >= 1; --first) {
        const QString suffix = parts.mid(first).join(QLatin1Char('.'));
        if (!stateFileNameFilterFor(QStringLiteral("x.") + suffix).isEmpty())
            return suffix;
    }
    return QFileInfo(fileName).suffix();
}

} // namespace

FileCommands::FileCommands(QWidget* window, SaveStateDocument* document, OpenFileDialog* openDialog)
    : QObject(window), m_window(window), m_document(document), m_openDialog(openDialog)
{
}

QString FileCommands::currentFile() const
{
    return m_document->path();
}

void FileCommands::open()
{
    if (!maybeSaveChanges(tr("opening another file")))
        return;
    // Looked for at every Open: an emulator run since may have made its folder.
    m_openDialog->setSidebarPlaces(emulatorStatePlaces());
    // Opens beside the file being edited, however it was opened (command
    // line, dropped, recent list).
    if (m_document->isOpen())
        m_openDialog->setFileName(currentFile());
    // A cancelled dialog loads nothing, so the user's edits stay.
    if (m_openDialog->showOpen())
        openFile(m_openDialog->fileName());
}

void FileCommands::saveAs()
{
    if (!m_document->isOpen()) {
        Messages::showNotice(m_window, tr("There is no save state to save."),
                             tr("Open a save state with File > Open first; Save As then writes it, with your "
                                "changes, into another file."));
        return;
    }
    QFileDialog dialog(m_window, tr("Save As"), QFileInfo(currentFile()).absolutePath());
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    // Qt's own dialog, as File > Open shows it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The open file's emulator's names are shown first, so that the slots
    // beside it are listed; a file no emulator would name shows every file.
    const QStringList filters = stateFileNameFilters() << tr("All files (*)");
    dialog.setNameFilters(filters);
    const QString ownName = QFileInfo(currentFile()).fileName();
    const QString own = stateFileNameFilterFor(ownName);
    dialog.selectNameFilter(own.isEmpty() ? filters.constLast() : own);
    // Offered under its own name, to change or confirm; a name typed
    // without an extension gets the open file's, so that its emulator (and
    // `find`) still sees a save state in the copy.
    dialog.selectFile(ownName);
    dialog.setDefaultSuffix(stateSuffixOf(ownName));
    // The same places as File > Open's, for a copy an emulator should find.
    const SidebarPlaces places(&dialog, emulatorStatePlaces());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveFileAs(dialog.selectedFiles().front());
}

void FileCommands::restoreBackup()
{
    if (!m_document->isOpen()) {
        Messages::showNotice(m_window, tr("There is no save state to restore."),
                             tr("Open a save state with File > Open first; Restore Backup then lists the copies "
                                "kept of it before each save."));
        return;
    }
    if (!maybeSaveChanges(tr("restoring a backup")))
        return;
    std::vector<BackupChoice> choices;
    std::optional<quelmar::FileError> unusable;
    {
        BusyCursor busy;
        choices = m_document->backups(unusable);
    }
    if (unusable) {
        unusable->path = currentFile().toStdString();
        Messages::showFileError(m_window, tr("list the backups of"), *unusable);
        return;
    }
    std::vector<std::chrono::system_clock::time_point> times;
    for (const BackupChoice& choice : choices)
        times.push_back(choice.entry.taken);
    const std::optional<quelmar::BackupEntry> chosen = RestoreBackupDialog::choose(std::move(choices), m_window);
    if (!chosen)
        return;
    quelmar::SaveResult result;
    {
        BusyCursor busy;
        result = m_document->restore(*chosen);
    }
    if (result.error) {
        Messages::showFileError(m_window, tr("restore a backup of"), *result.error);
        return;
    }
    if (reload()) {
        // Said as a save says it is done, with which backup it was.
        // The backup named as the list named it.
        const QString taken = RestoreBackupDialog::takenText(*chosen, quelmar::fractionDigitsToTellApart(times));
        emit saved(result.changedBytes ? tr("restored the backup of %1").arg(taken)
                                       : tr("already held the backup of %1").arg(taken));
    }
}

bool FileCommands::openFile(const QString& argument)
{
    // An empty path names no file: there is nothing to open and nothing to
    // report (an empty argument on the command line starts an empty window).
    if (argument.isEmpty())
        return false;
    // A file whose own name has a colon stays that file.
    const quelmar::StateArgument split = quelmar::splitStateArgument(QFile::encodeName(argument).toStdString());
    const QString path = QFile::decodeName(QByteArray::fromStdString(split.path));
    QString slot = QString::fromStdString(split.slot);
    // Kept absolute, so that Save writes to the same file wherever the
    // program's working folder is by then. Not tidied up: "link/../x" is
    // the x beside the link's target, which the system finds and a textual
    // clean-up of the path would miss.
    const QString absolutePath = QDir::current().absoluteFilePath(path);
    // A save to it that was killed half-way is put right before it is shown.
    if (const QString repaired = m_document->repairInterruptedSave(absolutePath); !repaired.isEmpty())
        Messages::showNotice(m_window, repaired, {});
    if (slot.isEmpty()) {
        const std::optional<QString> chosen = chooseSlot(absolutePath);
        if (!chosen)
            return false;
        slot = *chosen;
    }
    if (!loadIntoControls(absolutePath, slot))
        return false;
    offerKeptEdits();
    return true;
}

// The state to open in an archive of several, asked of the user: empty for
// a file of one state, and for a file that cannot be listed (the load says
// what is wrong with it); nothing when the user cancels.
std::optional<QString> FileCommands::chooseSlot(const QString& path)
{
    quelmar::SlotsResult listing;
    {
        BusyCursor busy;
        listing = quelmar::listStateSlots(QFile::encodeName(path).toStdString());
    }
    if (!listing.ok() || listing.entries.size() < 2)
        return QString();
    // The state open before is offered again when its archive is opened anew.
    const QString preferred = path == currentFile() ? m_document->slot() : QString();
    return SlotChooserDialog::choose(QFileInfo(path).fileName(), std::move(listing.entries), preferred, m_window);
}

void FileCommands::offerKeptEdits()
{
    const std::optional<KeptEdits::Kept> kept = KeptEdits::find(m_document->stateName());
    if (!kept)
        return;
    switch (Messages::askToRestoreKeptEdits(m_window, currentFile(), kept->when)) {
    case Messages::KeptEditsChoice::Restore:
        FieldControls::showRequest(m_window, kept->request);
        // They are in the window now; if the editor is ended again, they are
        // kept again.
        KeptEdits::discard(m_document->stateName());
        emit keptEditsRestored();
        break;
    case Messages::KeptEditsChoice::Discard:
        KeptEdits::discard(m_document->stateName());
        break;
    case Messages::KeptEditsChoice::Later:
        break;
    }
}

std::optional<QString> FileCommands::keepUnsavedEdits() const
{
    if (!m_document->isOpen() || !m_window->isWindowModified())
        return std::nullopt;
    return KeptEdits::keep(m_document->stateName(), FieldControls::collectSaveRequest(m_window));
}

bool FileCommands::saveFile()
{
    return saveInPlace(true);
}

bool FileCommands::confirmUnclearNumbers(const quelmar::SaveRequest& request)
{
    // A save that refuses a value writes nothing and says why; asking about
    // the others first would be a question for nothing.
    if (!quelmar::planSave(request).ok())
        return true;
    const QList<UnclearNumber> unclear = unclearNumbers(m_window, request);
    if (unclear.isEmpty())
        return true;
    QStringList lines;
    for (const UnclearNumber& number : unclear)
        lines << unclearNumberLine(number);
    if (Messages::askToSaveUnclearNumbers(m_window, currentFile(), lines))
        return true;
    emit fieldRefused(*unclear.front().field);
    return false;
}

bool FileCommands::saveInPlace(bool keepBackupFirst, bool numbersConfirmed)
{
    if (!m_document->isOpen()) {
        Messages::showNotice(m_window, tr("There is no save state to save to."),
                             tr("Open a save state with File > Open first; Save then writes your changes into it."));
        return false;
    }
    if (m_document->isReadOnly()) {
        const QString why = tr("You may not write to this file. Save As writes the save state with your changes "
                               "into another file, which you then go on editing.");
        if (Messages::askToSaveAs(m_window, currentFile(), why))
            saveAs();
        return false;
    }
    quelmar::SaveRequest request = FieldControls::collectSaveRequest(m_window);
    if (!numbersConfirmed && !confirmUnclearNumbers(request))
        return false;
    bool onlyMine = false;
    quelmar::StateValues agreed;
    const quelmar::StateValues* overwrite = nullptr;
    bool keepBackup = keepBackupFirst;
    quelmar::SaveResult result;
    for (;;) {
        {
            BusyCursor busy;
            result = m_document->save(request, overwrite, keepBackup);
        }
        if (result.changedOnDisk) {
            const std::vector<quelmar::FieldChange> changed =
                quelmar::changedFields(m_document->loaded().values, *result.changedOnDisk);
            QStringList changes;
            for (std::size_t i = 0; i < changed.size() && i < kChangesNamed; ++i)
                changes << RestoreBackupDialog::changeText(changed[i]);
            if (changed.size() > kChangesNamed)
                changes << tr("and %n more", nullptr, static_cast<int>(changed.size() - kChangesNamed));
            switch (Messages::askAboutChangesOnDisk(m_window, currentFile(), changes)) {
            case Messages::ChangedOnDiskChoice::WriteMine:
                // The user's changes onto the file as the emulator left it:
                // the newer values of the fields the user left alone stay.
                request = onlyEditedFields(std::move(request), m_document->loaded().values);
                onlyMine = true;
                agreed = *result.changedOnDisk;
                overwrite = &agreed;
                continue;
            case Messages::ChangedOnDiskChoice::Overwrite:
                // Written over exactly what the user was shown; a change
                // after the question is asked about again.
                agreed = *result.changedOnDisk;
                overwrite = &agreed;
                continue;
            case Messages::ChangedOnDiskChoice::Reload:
                reload();
                return false;
            case Messages::ChangedOnDiskChoice::Cancel:
                return false;
            }
        }
        if (keepBackup && result.error && result.error->problem == quelmar::FileProblem::BackupFailed) {
            if (!Messages::askToSaveWithoutBackup(m_window, *result.error))
                return false;
            keepBackup = false;
            continue;
        }
        break;
    }
    if (!result.refusals.empty()) {
        // The file is untouched and the user's edits stay for correcting.
        QStringList refusals;
        for (const std::string& refusal : result.refusals)
            refusals << QString::fromStdString(refusal);
        Messages::showRefusedSave(m_window, currentFile(), refusals);
        if (const quelmar::Field* first = firstRefusedField(request))
            emit fieldRefused(*first);
        return false;
    }
    if (result.error) {
        result.error->path = currentFile().toStdString();
        const QString advice = result.error->problem == quelmar::FileProblem::TooShortForItemStorage
                                   ? tr("Switch Max out Item Storage to OFF to save the other values.")
                                   : QString();
        Messages::showFileError(m_window, tr("save"), *result.error, advice);
        return false;
    }
    // Show what the file now holds, read back through the same conversions.
    if (!reload())
        return false;
    QString note = result.unlocked ? tr("saved without a lock: the file system keeps none") : tr("saved");
    if (onlyMine)
        note = tr("wrote only your changes; the file's newer values stay")
               + (result.unlocked ? tr(", without a lock") : QString());
    emit saved(note);
    return true;
}

bool FileCommands::saveFileAs(const QString& path)
{
    const QString target = QDir::current().absoluteFilePath(path);
    // Asked before the copy: Cancel writes nothing, not even the copy.
    if (m_document->isOpen() && !confirmUnclearNumbers(FieldControls::collectSaveRequest(m_window)))
        return false;
    // A file the copy replaces is kept in its own history first, as a save
    // keeps the file it changes; the user is asked when that is impossible.
    bool keepBackup = true;
    std::optional<quelmar::FileError> error;
    for (;;) {
        {
            BusyCursor busy;
            quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
            error = quelmar::copyStateFile(QFile::encodeName(currentFile()).toStdString(),
                                           QFile::encodeName(target).toStdString(), keepBackup ? &store : nullptr);
        }
        if (keepBackup && error && error->problem == quelmar::FileProblem::BackupFailed) {
            if (!Messages::askToSaveWithoutBackup(m_window, *error))
                return false;
            keepBackup = false;
            continue;
        }
        break;
    }
    if (error) {
        Messages::showFileError(m_window, tr("save a copy as"), *error);
        return false;
    }
    // The copy holds the file as it is now; the save into it still asks if
    // that differs from what the window loaded. It keeps the copy as it was
    // before the edits, as every save does: that backup is what puts the
    // copy right should the save be killed between its writes.
    m_document->switchTo(target);
    emit fileSwitched();
    return saveInPlace(keepBackup, true);
}

bool FileCommands::maybeSaveChanges(const QString& whatNext)
{
    if (!m_window->isWindowModified())
        return true;
    switch (Messages::askToSaveChanges(m_window, currentFile(), whatNext)) {
    case Messages::UnsavedChoice::Save:
        return saveFile();
    case Messages::UnsavedChoice::Discard:
        return true;
    case Messages::UnsavedChoice::Cancel:
        break;
    }
    return false;
}

bool FileCommands::reload()
{
    return loadIntoControls(currentFile(), m_document->slot());
}

bool FileCommands::loadIntoControls(const QString& path, const QString& slot)
{
    quelmar::LoadResult result;
    {
        BusyCursor busy;
        result = m_document->load(path, slot);
        if (result.ok()) {
            // A request (Max Exp. Points, Kill it for me, Max out Item
            // Storage) is made for the file as the user saw it when ticking
            // it: a file loaded now, another one, the same one again or the
            // same one just saved, never inherits one. Cleared before the
            // values are shown, so the window judges them without it.
            FieldControls::resetRequests(m_window);
            emit loaded(result);
        }
    }
    if (!result.ok()) {
        result.error->path = path.toStdString();
        Messages::showFileError(m_window, tr("open"), *result.error);
        return false;
    }
    return true;
}
