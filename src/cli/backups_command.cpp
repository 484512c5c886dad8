// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backups_command.h"

#include "file_messages.h"
#include "json_text.h"
#include "shown_name.h"
#include "state/formats/state_argument.h"
#include "usage_text.h"
#include "state/formats/state_decoder.h"
#include "state/store/backup_times.h"
#include "state/formats/load_state.h"
#include "state/formats/state_diff.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace quelmar::cli {

namespace {

// A line shows this many changes; the rest are counted.
constexpr std::size_t kChangesPerLine = 3;

std::string changeText(const FieldChange& change)
{
    return change.field->name + " " + std::to_string(change.from) + " -> " + std::to_string(change.to);
}

std::string changesText(const ListedBackup& backup)
{
    if (!backup.problem.empty())
        return "cannot be read: " + shownText(backup.problem);
    if (!backup.absentSlot.empty())
        return "holds no state \"" + shownText(backup.absentSlot) + "\" (kept before it was first saved)";
    const std::string others =
        std::to_string(backup.otherBytes) + (backup.otherBytes == 1 ? " other byte" : " other bytes");
    if (backup.changes.empty() && backup.otherBytes == 0)
        return "same values as the file";
    // Experience, kill markers and items are no fields, but a restore puts
    // them back all the same: "same values" would hide that.
    if (backup.changes.empty())
        return "no field differs, but " + others + (backup.otherBytes == 1 ? " does" : " do") +
               " (experience, kill markers, items or emulator data)";
    std::string text;
    for (std::size_t i = 0; i < backup.changes.size() && i < kChangesPerLine; ++i)
        text += (i == 0 ? "" : ", ") + changeText(backup.changes[i]);
    if (backup.changes.size() > kChangesPerLine)
        text += ", and " + std::to_string(backup.changes.size() - kChangesPerLine) + " more";
    if (backup.otherBytes > 0)
        text += "; and " + others;
    return text;
}

// Reads no more of a backup than a load of the state would: its checksum
// in pieces, then the fields (a ZSNES state) or the whole of a container,
// which is never larger than a few MiB. Memory does not grow with the file.
// `file` is the state itself, open for reading, or null when it could not be
// opened again: the other bytes are then not counted.
ListedBackup describe(const BackupStore& store, const BackupEntry& entry, const StateValues& now, ByteFile* file,
                      const std::string& slot)
{
    OpenedFile opened = store.openChecked(entry);
    if (!opened.file)
        return {entry, {}, opened.error};
    ByteFile& backup = *opened.file;
    const LoadResult loaded = loadState(backup, entry.path, kDefaultLockWait, slot);
    if (loaded.ok()) {
        ListedBackup listed{entry, changedFields(loaded.values, now), {}};
        if (file)
            listed.otherBytes = otherDifferingBytes(backup, *file, slot, slot).value_or(0);
        return listed;
    }
    if (!slot.empty()) {
        // An archive kept before the slot was saved lacks it; that is no fault of the backup.
        std::vector<std::uint8_t> whole(static_cast<std::size_t>(std::min<std::int64_t>(
            backup.size(), static_cast<std::int64_t>(kMaxDecodedSize))));
        const SlotListing slots = backup.readAt(0, whole) ? listSlots(whole) : SlotListing{{}, "unread"};
        const std::string name = slotName(slot);
        if (slots.ok() && !slots.entries.empty() &&
            std::ranges::none_of(slots.entries, [&](const StateSlot& held) { return held.name == name; })) {
            ListedBackup listed{entry, {}, {}};
            listed.absentSlot = name;
            return listed;
        }
    }
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(backup.size(), kSignatureLength)));
    if (backup.size() < kLastLoadedPosition && backup.readAt(0, head) && isZsnesState(head))
        return {entry, {}, "it is " + std::to_string(backup.size()) + " bytes long, too short for a save state"};
    return {entry, {}, loaded.error->reason};
}

} // namespace

int fractionDigitsOf(const std::vector<BackupEntry>& entries)
{
    std::vector<std::chrono::system_clock::time_point> times;
    for (const BackupEntry& entry : entries)
        times.push_back(entry.taken);
    return fractionDigitsToTellApart(times);
}

std::string localIsoTime(std::chrono::system_clock::time_point time, int fractionDigits)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return "?";
    char text[48];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string fraction = secondFraction(time, fractionDigits);
    length += static_cast<std::size_t>(std::snprintf(text + length, sizeof text - length, "%s", fraction.c_str()));
    // strftime's %z has no colon ("+0100"); ISO 8601's extended form has
    // one. A zone whose offset has seconds (local mean time in the zone
    // database) shows them, "+00:00:30", or the time would name another
    // instant than the one meant.
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    int at = static_cast<int>(length);
    at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "%c%02ld:%02ld", offset < 0 ? '-' : '+',
                        magnitude / 3600, magnitude / 60 % 60);
    if (magnitude % 60 != 0)
        std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), ":%02ld", magnitude % 60);
    return text;
}

namespace {

std::vector<BackupEntry> entriesOf(const std::vector<ListedBackup>& backups)
{
    std::vector<BackupEntry> entries;
    for (const ListedBackup& backup : backups)
        entries.push_back(backup.entry);
    return entries;
}

} // namespace

std::string backupsAsText(const std::vector<ListedBackup>& backups)
{
    const int digits = fractionDigitsOf(entriesOf(backups));
    const int width = static_cast<int>(std::to_string(backups.size()).size());
    std::string text;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        text += std::string(static_cast<std::size_t>(width) - number.size(), ' ') + number + "  " +
                localIsoTime(backups[i].entry.taken, digits) + "  " + changesText(backups[i]) + "\n";
    }
    return text;
}

std::string backupsAsJson(const std::vector<ListedBackup>& backups)
{
    if (backups.empty())
        return "[]\n";
    const int digits = fractionDigitsOf(entriesOf(backups));
    std::string text = "[";
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const ListedBackup& backup = backups[i];
        text += i == 0 ? "\n" : ",\n";
        text += "  {\n    \"number\": " + std::to_string(i + 1) + ",\n    \"time\": " +
                jsonString(localIsoTime(backup.entry.taken, digits)) +
                ",\n    \"path\": " + jsonString(backup.entry.path) + ",\n";
        if (!backup.problem.empty()) {
            text += "    \"error\": " + jsonString(backup.problem) + "\n  }";
            continue;
        }
        if (!backup.absentSlot.empty()) {
            text += "    \"absent_slot\": " + jsonString(backup.absentSlot) + "\n  }";
            continue;
        }
        text += "    \"changes\": {";
        for (std::size_t c = 0; c < backup.changes.size(); ++c) {
            const FieldChange& change = backup.changes[c];
            text += (c == 0 ? "\n" : ",\n") + std::string("      ") + jsonString(change.field->name) + ": [" +
                    std::to_string(change.from) + ", " + std::to_string(change.to) + "]";
        }
        text += backup.changes.empty() ? "}," : "\n    },";
        text += "\n    \"other_bytes\": " + std::to_string(backup.otherBytes) + "\n  }";
    }
    return text + "\n]\n";
}

ExitStatus runBackups(const CommandLine& command, std::ostream& out, std::ostream& err)
{
    // Backups are of the whole file; with a slot, each is compared in that slot.
    const StateArgument argument = splitStateArgument(command.path);
    const std::string& path = argument.path;
    if (!repairBeforeUse(path, err))
        return ExitStatus::FileError;
    const LoadResult loaded = loadState(path, kDefaultLockWait, argument.slot);
    if (!loaded.ok()) {
        reportFileError(*loaded.error, err);
        return ExitStatus::FileError;
    }
    const BackupStore store(BackupStore::defaultRoot());
    const BackupListing listing = store.list(path);
    // A folder that is not safe lists nothing: whatever is in it may have
    // been planted there.
    if (listing.error) {
        reportFileError(*listing.error, err);
        return ExitStatus::FileError;
    }
    std::vector<ListedBackup> backups;
    const OpenedFile now = openByteFile(path, OpenMode::ReadOnly);
    for (const BackupEntry& entry : listing.entries)
        backups.push_back(describe(store, entry, loaded.values, now.file.get(), argument.slot));

    if (command.json)
        out << backupsAsJson(backups);
    else if (backups.empty())
        out << "No backups of " << shownPath(path) << " yet.\n";
    else
        out << backupsAsText(backups);

    ExitStatus status = ExitStatus::Success;
    for (const ListedBackup& backup : backups) {
        if (!backup.problem.empty()) {
            err << kProgramName << ": " << shownPath(backup.entry.path) << ": " << shownText(backup.problem) << "\n";
            status = ExitStatus::FileError;
        }
    }
    return status;
}

} // namespace quelmar::cli
