// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "write_journal.h"

#include "state/formats/load_state.h"
#include "state/os/failure_words.h"
#include "state/store/checksum.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace quelmar {

namespace {

constexpr std::string_view kRecordHeading = "quelmar-editor save in progress, version 1";
constexpr std::string_view kRecordEnd = "end";

std::string hexOf(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> bytesOfHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// Reads a small file of the folder whole; empty when it cannot.
std::string smallFileText(const BackupFolder& folder, const std::string& name)
{
    OpenedFile opened = folder.openFile(name);
    // A record is a few kilobytes; anything much larger is not one.
    if (!opened.file || opened.file->size() > 1024 * 1024)
        return {};
    std::string error;
    const std::vector<std::uint8_t> bytes = readWholeFile(*opened.file, 1024 * 1024, error);
    return {bytes.begin(), bytes.end()};
}


} // namespace

std::string WriteRecord::text() const
{
    std::string text = std::string(kRecordHeading) + "\n";
    text += "path " + statePath + "\n";
    text += "file " + std::to_string(file.device) + " " + std::to_string(file.inode) + " " +
            std::to_string(file.size) + "\n";
    text += "before " + beforeBackup + "\n";
    if (!intended.fromBackup.empty())
        text += "from " + intended.fromBackup + "\n";
    for (const ByteSpan& span : intended.spans)
        text += "bytes " + std::to_string(span.offset) + " " + hexOf(span.bytes) + "\n";
    return text + std::string(kRecordEnd) + "\n";
}

std::optional<WriteRecord> WriteRecord::parse(std::string_view text)
{
    WriteRecord record;
    bool ended = false;
    bool headed = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return std::nullopt; // cut short
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!headed) {
            if (line != kRecordHeading)
                return std::nullopt;
            headed = true;
            continue;
        }
        if (line == kRecordEnd) {
            ended = true;
            break;
        }
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string value(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        if (key == "path") {
            record.statePath = value;
        } else if (key == "file") {
            std::istringstream in(value);
            in >> record.file.device >> record.file.inode >> record.file.size;
            if (!in)
                return std::nullopt;
        } else if (key == "before") {
            record.beforeBackup = value;
        } else if (key == "from") {
            record.intended.fromBackup = value;
        } else if (key == "bytes") {
            const std::size_t gap = value.find(' ');
            std::optional<std::vector<std::uint8_t>> bytes;
            if (gap != std::string::npos)
                bytes = bytesOfHex(std::string_view(value).substr(gap + 1));
            if (!bytes)
                return std::nullopt;
            record.intended.spans.push_back({std::stoll(value.substr(0, gap)), std::move(*bytes)});
        }
    }
    if (!ended || record.beforeBackup.empty())
        return std::nullopt;
    return record;
}

std::string WriteRecord::nameFor(const FileIdentity& file)
{
    return std::string(BackupFolder::kRecordPrefix) + std::to_string(file.device) + "-" + std::to_string(file.inode);
}

WriteJournal::WriteJournal(BackupFolder folder, BackupEntry before, std::string recordName, int recordFd)
    : m_folder(std::move(folder)), m_before(std::move(before)), m_recordName(std::move(recordName)),
      m_recordFd(recordFd)
{
}

WriteJournal::WriteJournal(WriteJournal&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_before(std::move(other.m_before)),
      m_recordName(std::exchange(other.m_recordName, {})), m_recordFd(std::exchange(other.m_recordFd, -1))
{
}

WriteJournal::~WriteJournal()
{
    // The record stays; closing lets go of its lock, so the next open sees
    // that its write is no longer under way.
    if (m_recordFd >= 0)
        ::close(m_recordFd);
}

void WriteJournal::removeRecord()
{
    // Removed before its lock goes, so nobody finds a record of a finished
    // write that looks abandoned.
    if (!m_recordName.empty())
        m_folder.remove(m_recordName);
    m_recordName.clear();
    if (m_recordFd >= 0)
        ::close(std::exchange(m_recordFd, -1));
}

void WriteJournal::finish()
{
    removeRecord();
    const BackupFolder& folder = m_folder;
    folder.prune(BackupStore::kKept, backupsNeededByRecords);
}

void WriteJournal::cancel()
{
    removeRecord();
}

JournalStart beginWrite(BackupStore& store, ByteFile& file, const std::string& statePath,
                        const IntendedWrite& intended)
{
    // Chosen by the file that is open and locked, not by its name, which
    // another program may have turned into a link to some other file since.
    const ResolvedPath storePath = storePathOf(file, statePath);
    BackupFolder::Opening opening = store.openFolder(storePath, FolderCreation::AsNeeded, FolderAccess::Write);
    if (!opening.folder)
        return {std::nullopt, store.keepFailure(statePath, storePath, opening.problem)};
    BackupFolder& folder = *opening.folder;
    const auto failed = [&](const std::string& problem) {
        return JournalStart{std::nullopt, store.keepFailure(statePath, storePath, problem)};
    };

    // A file in memory has no device and inode to record: the backup alone.
    const std::optional<FileIdentity> identity = file.identity();
    const std::string recordName = identity ? WriteRecord::nameFor(*identity) : std::string();
    if (identity) {
        if (folder.has(recordName)) {
            return {std::nullopt,
                    FileError{statePath,
                              "an earlier save to this file was interrupted and has not been looked at yet, so "
                              "nothing was written; open the file again (in the editor, or with any "
                              "quelmar-state command) to have it put right first",
                              FileProblem::Other}};
        }
    }

    BackupEntry before;
    if (const std::string problem = folder.keep(file, store.now(), !identity, before); !problem.empty())
        return failed(problem);
    if (!identity)
        return {WriteJournal(std::move(folder), std::move(before), {}, -1), std::nullopt};

    WriteRecord record{opening.statePath, *identity, before.name, intended};
    record.file.size = file.size();
    int fd = -1;
    int error = folder.disk().createNew(folder.folder().fd(), recordName, fd);
    if (error == 0) {
        // Held until the record goes: a record whose lock is free belongs to
        // a write that was killed.
        ::flock(fd, LOCK_EX | LOCK_NB);
        const std::string text = record.text();
        error = writeAll(folder.disk(), fd,
                         std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    if (error == 0)
        error = folder.disk().sync(fd);
    // One sync of the folder makes both names last: the backup's and the record's.
    if (error == 0)
        error = syncStoreFolder(folder.disk(), folder.folder().fd());
    if (error != 0) {
        if (fd >= 0) {
            folder.remove(recordName);
            ::close(fd);
        }
        folder.remove(before.name);
        return failed(systemMessage(error));
    }
    return {WriteJournal(std::move(folder), std::move(before), recordName, fd), std::nullopt};
}

std::optional<WriteRecord> readRecord(const BackupFolder& folder, const std::string& name)
{
    return WriteRecord::parse(smallFileText(folder, name));
}

std::set<std::string> backupsNeededByRecords(const BackupFolder& folder, const std::vector<std::string>& records)
{
    std::set<std::string> needed;
    for (const std::string& name : records) {
        if (const std::optional<WriteRecord> record = readRecord(folder, name)) {
            needed.insert(record->beforeBackup);
            if (!record->intended.fromBackup.empty())
                needed.insert(record->intended.fromBackup);
        }
    }
    return needed;
}

void pruneBackups(BackupStore& store, const std::string& statePath, std::size_t keepCount)
{
    pruneBackups(store, ResolvedPath{resolvedStatePath(statePath)}, keepCount);
}

void pruneBackups(BackupStore& store, const ResolvedPath& statePath, std::size_t keepCount)
{
    // The records name their backups, and each lives in the folder it
    // spares: they are read from the very folder being pruned.
    store.prune(statePath, keepCount, backupsNeededByRecords);
}

ResolvedPath storePathOf(ByteFile& file, const std::string& statePath)
{
    std::string opened = file.systemPath();
    if (opened.empty())
        return {resolvedStatePath(statePath)};
    return {std::move(opened)};
}

bool recordIsLive(const BackupFolder& folder, const std::string& recordName)
{
    // A lock of our own, on a descriptor of our own, conflicts with the writer's.
    const int fd = ::openat(folder.folder().fd(), recordName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

std::string putBackup(ByteFile& file, const BackupFolder& folder, const BackupEntry& before)
{
    OpenedFile opened = folder.openFile(before.name);
    if (!opened.file)
        return "the copy from before it cannot be read: " + opened.error;
    ByteFile& backup = *opened.file;
    const std::int64_t size = backup.size();
    const std::size_t pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, BackupFolder::kCopyPiece));
    const std::unique_ptr<std::uint8_t[]> wanted(new std::uint8_t[pieceSize]);
    const std::unique_ptr<std::uint8_t[]> now(new std::uint8_t[pieceSize]);
    const auto piece = [&](const std::unique_ptr<std::uint8_t[]>& buffer, std::int64_t offset) {
        return std::span(buffer.get(), static_cast<std::size_t>(std::min<std::int64_t>(size - offset, pieceSize)));
    };

    // First the backup itself: a damaged copy is never written back.
    if (before.checksum) {
        Checksum checksum;
        for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieceSize)) {
            if (!backup.readAt(offset, piece(wanted, offset)))
                return "the copy from before it cannot be read: " + backup.lastError();
            checksum.add(piece(wanted, offset));
        }
        if (checksum.value() != *before.checksum)
            return "the copy from before it " + BackupStore::damagedReason();
    }
    const std::optional<FileIdentity> identity = file.identity();
    if (identity && identity->size != size)
        return "the file is " + std::to_string(identity->size) + " bytes long now, the copy from before it " +
               std::to_string(size);

    std::string writeError;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 writes where the file differs, pass 1 reads it back.
        for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(pieceSize)) {
            if (!backup.readAt(offset, piece(wanted, offset)))
                return "the copy from before it cannot be read: " + backup.lastError();
            if (!file.readAt(offset, piece(now, offset)))
                return file.lastError();
            if (std::ranges::equal(piece(wanted, offset), piece(now, offset)))
                continue;
            if (pass == 1)
                return writeError.empty() ? "reading it back showed other bytes" : writeError;
            if (!file.writeAt(offset, piece(wanted, offset)) && writeError.empty())
                writeError = file.lastError();
        }
        if (pass == 0 && !file.sync())
            return file.lastError() + " (while syncing the bytes put back)";
    }
    return {};
}

} // namespace quelmar
