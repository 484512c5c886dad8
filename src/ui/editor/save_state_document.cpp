// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_state_document.h"

#include "state/store/backup_store.h"
#include "state/store/checksum.h"
#include "state/formats/state_decoder.h"
#include "state/transaction/restore_state.h"
#include "state/transaction/save_repair.h"
#include "state/formats/state_diff.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <span>

#include <unistd.h>

namespace {

// Long enough for a writer to finish a burst of writes, short enough that the
// window follows the game at once.
constexpr int kSettleMilliseconds = 150;

// How much of a file is read at a time to take its checksum.
constexpr qint64 kPieceSize = 1024 * 1024;

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

SaveStateDocument::SaveStateDocument(QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &SaveStateDocument::checkDisk);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SaveStateDocument::onWatchedPathChanged);
    // A file replaced by renaming a new one over it (as emulators save) drops
    // its watch; the folder's watch notices the new file.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SaveStateDocument::onWatchedPathChanged);
}

QString SaveStateDocument::stateName() const
{
    return m_slot.isEmpty() ? m_path : m_path + QLatin1Char(':') + m_slot;
}

quelmar::LoadResult SaveStateDocument::load(const QString& path, const QString& slot)
{
    quelmar::LoadResult result = quelmar::loadState(localPath(path), quelmar::kDefaultLockWait, slot.toStdString());
    if (!result.ok())
        return result;
    switchTo(path);
    // The slot as the core names it ("Quick/Slot 1" for "1"), or none for
    // a file of one state, even when an archive of one was opened by name.
    m_slot = QString::fromStdString(result.slot);
    m_loaded = result;
    if (!m_firstLoaded.contains(path)) {
        // Read again after the load, in pieces; a file replaced in between is
        // simply not matched.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            quelmar::Checksum sum;
            QByteArray piece;
            while (!(piece = file.read(kPieceSize)).isEmpty())
                sum.add(std::span(reinterpret_cast<const std::uint8_t*>(piece.constData()), static_cast<std::size_t>(piece.size())));
            if (file.error() == QFileDevice::NoError)
                m_firstLoaded.insert(path, {file.size(), sum.value()});
        }
    }
    return result;
}

void SaveStateDocument::switchTo(const QString& path)
{
    if (path != m_path) {
        if (!m_watcher.files().isEmpty())
            m_watcher.removePaths(m_watcher.files());
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_path = path;
    }
    // access() asks with the user's real rights, as the save's open will.
    m_readOnly = ::access(localPath(path).c_str(), W_OK) != 0;
    m_changedOnDisk = false;
    watch();
}

void SaveStateDocument::adopt(quelmar::LoadResult result)
{
    m_loaded = std::move(result);
    m_changedOnDisk = false;
}

quelmar::SaveResult SaveStateDocument::save(const quelmar::SaveRequest& request,
                                            const quelmar::StateValues* overwrite, bool keepBackup) const
{
    quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
    quelmar::SaveOptions options;
    options.expected = overwrite ? overwrite : &m_loaded.values;
    if (keepBackup)
        options.backups = &store;
    options.slot = m_slot.toStdString();
    return quelmar::saveState(localPath(m_path), request, options);
}

std::vector<BackupChoice> SaveStateDocument::backups(std::optional<quelmar::FileError>& unusable) const
{
    const quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
    const std::string slot = m_slot.toStdString();
    const quelmar::LoadResult now = quelmar::loadState(localPath(m_path), quelmar::kDefaultLockWait, slot);
    const quelmar::StateValues& current = now.ok() ? now.values : m_loaded.values;
    // The file's own bytes, to count what differs besides the values.
    std::optional<quelmar::DecodedState> currentState;
    if (QFile file(m_path); file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(static_cast<qint64>(quelmar::kMaxDecodedSize) + 1);
        quelmar::DecodeResult decoded = quelmar::decodeState(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
            slot);
        currentState = std::move(decoded.state);
    }
    const auto first = m_firstLoaded.constFind(m_path);
    const FileSum* firstLoaded = first == m_firstLoaded.cend() ? nullptr : &*first;
    std::vector<BackupChoice> choices;
    const quelmar::BackupListing listing = store.list(localPath(m_path));
    unusable = listing.error;
    for (const quelmar::BackupEntry& entry : listing.entries) {
        const quelmar::BackupBytes read = store.read(entry);
        if (!read.ok()) {
            choices.push_back({entry, {}, QString::fromStdString(read.error->reason)});
            continue;
        }
        const quelmar::DecodeResult decoded = quelmar::decodeState(read.bytes, slot);
        const std::optional<quelmar::StateValues> values =
            decoded.ok() ? quelmar::valuesOfGameMemory(decoded.state->memory()) : std::nullopt;
        if (!values) {
            // A damaged compressed backup is not "too short": the core says what is wrong with it.
            const bool zsnes = decoded.ok() || quelmar::isZsnesState(std::span(read.bytes).first(
                                                   std::min(read.bytes.size(), quelmar::kSignatureLength)));
            choices.push_back({entry, {}, zsnes ? tr("It is too short for a save state.")
                                                : QString::fromStdString(decoded.refusal)});
            continue;
        }
        BackupChoice choice{entry, quelmar::changedFields(*values, current), {}};
        if (currentState)
            choice.otherBytes = quelmar::otherDifferingBytes(*decoded.state, *currentState);
        choice.firstLoaded = firstLoaded && static_cast<std::size_t>(firstLoaded->size) == read.bytes.size() &&
                             quelmar::checksumOf(read.bytes) == firstLoaded->checksum;
        choices.push_back(std::move(choice));
    }
    return choices;
}

quelmar::SaveResult SaveStateDocument::restore(const quelmar::BackupEntry& backup) const
{
    quelmar::BackupStore store(quelmar::BackupStore::defaultRoot());
    return quelmar::restoreState(localPath(m_path), store, backup, quelmar::kDefaultLockWait, m_slot.toStdString());
}

QString SaveStateDocument::repairInterruptedSave(const QString& path)
{
    const std::string root = quelmar::BackupStore::defaultRoot();
    if (root.empty())
        return {};
    const quelmar::SaveRepair repair = quelmar::repairInterruptedSave(quelmar::BackupStore(root), localPath(path));
    return QString::fromStdString(quelmar::repairMessage(repair, QFileInfo(path).fileName().toStdString()));
}

bool SaveStateDocument::wouldChange(const quelmar::SaveRequest& request) const
{
    if (!isOpen())
        return false;
    const quelmar::SavePlan plan = quelmar::planSave(request);
    // A text that cannot be stored is still an edit the user has not saved.
    return !plan.ok() || quelmar::planChangesBytes(plan, m_loaded.bytesRead);
}

void SaveStateDocument::watch()
{
    if (!QFileInfo::exists(m_path))
        return;
    if (!m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

void SaveStateDocument::onWatchedPathChanged()
{
    // Our own saves change the file too; they leave the values as loaded, so
    // the look afterwards finds nothing new.
    m_settle.start();
}

void SaveStateDocument::checkDisk()
{
    if (!isOpen())
        return;
    watch();
    const quelmar::LoadResult now =
        quelmar::loadState(localPath(m_path), quelmar::kDefaultLockWait, m_slot.toStdString());
    // A file that is gone or cut short stays the window's business at Save,
    // which says what is wrong with it.
    if (!now.ok() || now.bytesRead == m_loaded.bytesRead)
        return;
    if (quelmar::changedFields(m_loaded.values, now.values).empty()) {
        m_loaded.bytesRead = now.bytesRead;
        emit loadedBytesChanged();
        return;
    }
    m_changedOnDisk = true;
    emit fileChangedOnDisk(now);
}
