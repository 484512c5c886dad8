// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_state.h"

#include "state_writer.h"
#include "unlocked_change.h"
#include "write_journal.h"
#include "state/formats/load_state.h"
#include "state/formats/state_diff.h"
#include "state/game/field_description.h"
#include "state/game/number_text.h"
#include "state/game/spell_list.h"
#include "state/os/failure_words.h"
#include "state/os/signal_hold.h"

#include <algorithm>
#include <cmath>

namespace quelmar {

namespace {

constexpr std::uint8_t kMaxExperience[] = {0x7F, 0x96, 0x98}; // 9,999,999, low byte first
constexpr std::uint8_t kKillMarker[] = {0x40, 0x00};          // 64
constexpr std::uint8_t kItemQuantity = 99;

// Writes that lie closer together than this share one region: one read of
// the bytes between them and one write of the whole run. Both regions a save
// can have (the party's and the battle's values, the item storage) fit in a
// page of this size, so each reaches the file in one piece.
constexpr std::int64_t kRegionGap = 4096;

std::vector<std::uint8_t> littleEndian(std::uint32_t value, int size)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A whole number within the field's range, or why not. `shown` is the
// user's text, which the message repeats so that they recognise what they typed.
ConvertedField inRange(double rounded, const Field& field, const std::string& shown)
{
    const ValueRange range = valueRange(field.kind);
    if (!(rounded >= static_cast<double>(range.low) && rounded <= static_cast<double>(range.high)))
        return {{}, outOfRangeText(shown, rounded, range)};
    const auto whole = static_cast<std::int64_t>(rounded);
    return {littleEndian(static_cast<std::uint32_t>(whole), field.size), {}};
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

ConvertedField convertByte(const Field& field, const std::string& text)
{
    const std::optional<double> value = wholeNumberValue(text);
    if (!value)
        return {{}, trimmed(text).empty() ? "is empty; a number from 0 to 255 is needed"
                                          : quoted(text) + " is not a number from 0 to 255"};
    return inRange(roundHalfEven(*value), field, trimmed(text));
}

ConvertedField convertSpell(const FieldEdit& edit)
{
    if (edit.keptSpellCode && edit.text == kUnknownSpellText)
        return {{*edit.keptSpellCode}, {}};
    const SpellTextCode read = spellCodeForText(edit.text);
    if (!read.code)
        return {{}, read.refusal};
    return {{*read.code}, {}};
}

// Highest offset + 1 that the writes reach: the shortest file that takes them.
std::int64_t requiredFileSize(const std::vector<ByteWrite>& writes)
{
    std::int64_t size = 0;
    for (const ByteWrite& write : writes)
        size = std::max(size, write.offset + static_cast<std::int64_t>(write.bytes.size()));
    return size;
}

const Field& onlyField(const std::string& control, int index)
{
    return *findFieldByControl(control, index);
}

std::vector<std::uint8_t> filledItemStorage()
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * kItemStorageEntries);
    for (int code = 1; code <= kItemStorageEntries; ++code) {
        bytes.push_back(static_cast<std::uint8_t>(code));
        bytes.push_back(kItemQuantity);
    }
    return bytes;
}

// A run of nearby bytes that a save writes with one call: the bytes the file
// held under the lock, and the same bytes with the save's values laid over them.
struct Region {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> old;
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] bool changes() const { return old != bytes; }
    [[nodiscard]] std::int64_t end() const { return offset + static_cast<std::int64_t>(bytes.size()); }
};

// What the record of the save says it will write.
IntendedWrite intendedWrite(const std::vector<Region>& regions)
{
    IntendedWrite intended;
    for (const Region& region : regions)
        intended.spans.push_back({region.offset, region.bytes});
    return intended;
}

// The regions of a list of writes, by offset, not yet read.
std::vector<Region> regionsOf(std::vector<ByteWrite> writes)
{
    std::sort(writes.begin(), writes.end(), [](const ByteWrite& a, const ByteWrite& b) { return a.offset < b.offset; });
    std::vector<Region> regions;
    std::int64_t regionEnd = 0;
    for (const ByteWrite& write : writes) {
        if (regions.empty() || write.offset - regionEnd > kRegionGap)
            regions.push_back({write.offset, {}, {}});
        regionEnd = std::max(regionEnd, write.end());
        regions.back().old.resize(static_cast<std::size_t>(regionEnd - regions.back().offset));
    }
    return regions;
}

void layOver(std::vector<Region>& regions, const std::vector<ByteWrite>& writes)
{
    for (Region& region : regions) {
        region.bytes = region.old;
        for (const ByteWrite& write : writes) {
            if (write.offset >= region.offset && write.end() <= region.offset + static_cast<std::int64_t>(region.old.size()))
                std::copy(write.bytes.begin(), write.bytes.end(), region.bytes.begin() + (write.offset - region.offset));
        }
    }
}

// Whether every region reads back as it was before the save.
bool readsBackAsBefore(ByteFile& file, const std::vector<Region>& regions)
{
    std::vector<std::uint8_t> now;
    for (const Region& region : regions) {
        now.resize(region.old.size());
        if (!file.readAt(region.offset, now) || now != region.old)
            return false;
    }
    return true;
}

// The size checks a save makes under its lock: the file must still be a
// save state, and long enough for every write. The game memory begins at
// `memoryOffset`.
std::optional<FileError> checkSize(std::int64_t size, std::int64_t required, const std::string& path,
                                   std::optional<std::int64_t> exactSize, std::int64_t memoryOffset)
{
    if (exactSize && size != *exactSize) {
        return FileError{path, notWritten("the file is " + std::to_string(size) + " bytes long, the backup " +
                                          std::to_string(*exactSize) + "; only a file of the same length is restored")};
    }
    if (size < memoryOffset + kLoadedEnd)
        return FileError{path, notWritten(tooShortForAStateReason(size))};
    if (size > kMaxStateSize)
        return FileError{path, notWritten(tooLargeForAStateReason(size))};
    if (size >= required)
        return std::nullopt;
    const std::string length = "the file is " + std::to_string(size) + " bytes long";
    if (required > memoryOffset + kSavedEnd) {
        return FileError{path,
                         notWritten(length + ", too short to fill the item storage (it ends at position " +
                                    std::to_string(memoryOffset + kItemStorageEnd) + ")"),
                         FileProblem::TooShortForItemStorage};
    }
    return FileError{path, notWritten(length + ", too short for this save (it writes up to position " +
                                      std::to_string(required) + ")")};
}

// After a failed write: puts back what the file held, then says exactly what
// the file holds now.
FileError undoFailedWrite(ByteFile& file, const std::vector<Region>& regions, std::size_t failed,
                          const std::string& path, const std::string& reason)
{
    // The failed write may have landed in part, so it is undone too.
    std::string undoError;
    for (std::size_t undo = failed + 1; undo-- > 0;) {
        if (!file.writeAt(regions[undo].offset, regions[undo].old) && undoError.empty())
            undoError = file.lastError();
    }
    if (readsBackAsBefore(file, regions)) {
        // Whatever the undo wrote must reach the disk as surely as a save
        // would, or the disk may still hold part of the save.
        if (!file.sync()) {
            return FileError{path, reason + "; the old bytes were put back, but syncing them failed too (" +
                                       file.lastError() + "), so they may not have reached the disk, which may "
                                                          "still hold part of this save",
                             FileProblem::Other, false};
        }
        return FileError{path, reason + "; the file was left as it was"};
    }
    const std::string why = undoError.empty() ? "reading it back showed other bytes" : undoError;
    return FileError{path, reason + "; putting the old bytes back failed too (" + why +
                               "), so the file may hold part of this save", FileProblem::Other, false};
}

std::string diskMessage(const std::string& reason)
{
    return reason + "; the save was written but may not have reached the disk";
}

} // namespace

ConvertedField convertFieldText(const FieldEdit& edit)
{
    const Field& field = *edit.field;
    switch (field.kind) {
    case FieldKind::Byte:
        return convertByte(field, edit.text);
    case FieldKind::Word:
    case FieldKind::Long:
        return inRange(roundHalfEven(leadingNumberValue(edit.text)), field, trimmed(edit.text));
    case FieldKind::SpellCode:
        return convertSpell(edit);
    case FieldKind::Experience:
    case FieldKind::KillMarker:
    case FieldKind::ItemStorage:
        break;
    }
    return {{}, "cannot be typed in; it is only written on request"};
}

std::optional<std::int64_t> storedNumber(const FieldEdit& edit)
{
    const FieldKind kind = edit.field->kind;
    if (kind != FieldKind::Byte && kind != FieldKind::Word && kind != FieldKind::Long)
        return std::nullopt;
    const ConvertedField converted = convertFieldText(edit);
    if (!converted.ok())
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = converted.bytes.size(); i-- > 0;)
        value = value << 8 | converted.bytes[i];
    // The gold is the one signed field.
    return kind == FieldKind::Long ? std::int64_t{static_cast<std::int32_t>(value)} : std::int64_t{value};
}

bool isPlainNumberText(const FieldEdit& edit)
{
    const std::optional<std::int64_t> plain = plainWholeNumber(edit.text);
    const ValueRange range = valueRange(edit.field->kind);
    return plain && *plain >= range.low && *plain <= range.high;
}

FieldEdit unchangedEdit(const FieldValue& loaded)
{
    FieldEdit edit{loaded.field, std::to_string(loaded.value), std::nullopt};
    if (loaded.field->kind == FieldKind::SpellCode) {
        const auto code = static_cast<std::uint8_t>(loaded.value);
        if (const std::optional<int> index = spellIndexForCode(code)) {
            edit.text = std::string(spellList()[static_cast<std::size_t>(*index)].text);
        } else {
            edit.text = std::string(kUnknownSpellText);
            edit.keptSpellCode = code;
        }
    }
    return edit;
}

std::int64_t SavePlan::requiredSize() const
{
    return requiredFileSize(writes);
}

SavePlan planSave(const SaveRequest& request)
{
    SavePlan plan;
    for (const FieldEdit& edit : request.edits) {
        ConvertedField converted = convertFieldText(edit);
        if (converted.ok())
            plan.writes.push_back({edit.field->address, std::move(converted.bytes)});
        else
            plan.refusals.push_back(edit.field->label + ": " + converted.refusal);
    }
    for (int character = 0; character < kCharacterCount; ++character) {
        if (request.maxExperience[static_cast<std::size_t>(character)])
            plan.writes.push_back({onlyField("chkExp", character).address,
                                   {std::begin(kMaxExperience), std::end(kMaxExperience)}});
    }
    for (int enemy = 0; enemy < kEnemyCount; ++enemy) {
        if (request.killEnemy[static_cast<std::size_t>(enemy)])
            plan.writes.push_back({onlyField("chkKill", enemy).address, {std::begin(kKillMarker), std::end(kKillMarker)}});
    }
    if (request.fillItemStorage)
        plan.writes.push_back({onlyField("Command1", -1).address, filledItemStorage()});
    if (!plan.ok())
        plan.writes.clear();
    return plan;
}

SaveResult failedSave(FileError error)
{
    return {{}, std::move(error), std::nullopt, false, false};
}

std::optional<FileError> lockForWriting(ByteFile& file, const std::string& path, std::chrono::milliseconds wait,
                                        bool& unlocked)
{
    unlocked = false;
    switch (file.lock(LockKind::Exclusive, wait)) {
    case LockOutcome::Locked:
        return std::nullopt;
    case LockOutcome::NotSupported:
        unlocked = true;
        return std::nullopt;
    case LockOutcome::InUse:
        return FileError{path, inUseReason("nothing was written"), FileProblem::InUse};
    case LockOutcome::Failed:
        break;
    }
    return FileError{path, notWritten(file.lastError())};
}

SaveResult commitWrites(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path,
                        const SaveOptions& options)
{
    bool unlocked = false;
    if (std::optional<FileError> refusal = lockForWriting(file, path, options.lockWait, unlocked))
        return failedSave(std::move(*refusal));
    // Measured again under the lock: another program may have cut the file
    // since it was opened, and a write past its end would grow it.
    const std::int64_t size = file.size();
    if (std::optional<FileError> error =
            checkSize(size, requiredFileSize(writes), path, options.exactSize, options.memoryOffset))
        return failedSave(std::move(*error));

    if (options.expected) {
        std::array<std::uint8_t, kLoadedByteCount> loaded{};
        if (!file.readAt(options.memoryOffset + kCharacterAddress, loaded))
            return failedSave({path, notWritten(file.lastError())});
        StateValues now = decodeLoadedBytes(loaded);
        if (!changedFields(*options.expected, now).empty())
            return {{}, std::nullopt, std::move(now), false, unlocked};
    }

    std::vector<Region> regions = regionsOf(writes);
    for (Region& region : regions) {
        if (!file.readAt(region.offset, region.old))
            return failedSave({path, notWritten(file.lastError())});
    }
    layOver(regions, writes);
    if (std::ranges::none_of(regions, &Region::changes))
        return {{}, std::nullopt, std::nullopt, false, unlocked};

    // From the backup's first byte to the last sync: a signal in between
    // would leave a temporary copy behind, or a region written and the next not.
    const SignalHold hold;
    JournalStart started = options.backups ? beginWrite(*options.backups, file, path, intendedWrite(regions))
                                           : JournalStart{};
    if (started.error)
        return failedSave({path, notWritten(started.error->reason), started.error->problem});
    WriteJournal* journal = started.journal ? &*started.journal : nullptr;

    for (std::size_t done = 0; done < regions.size(); ++done) {
        const Region& region = regions[done];
        if (std::optional<FileError> cut = checkBeforeWrite(file, path, size, region.end(), done > 0)) {
            if (journal)
                journal->cancel(); // another program's file now; nothing to put back
            return failedSave(std::move(*cut));
        }
        if (!file.writeAt(region.offset, region.bytes)) {
            FileError error = undoFailedWrite(file, regions, done, path, file.lastError());
            // Left as it was: nothing to put right at the next open.
            if (journal && error.fileUnchanged)
                journal->cancel();
            return failedSave(std::move(error));
        }
    }
    // Should the sync fail, the record stays: the next open finds whether
    // the file holds the whole save.
    if (!file.sync())
        return failedSave({path, diskMessage(file.lastError()), FileProblem::Other, false});
    if (journal)
        journal->finish();
    if (std::optional<FileError> changed = checkStillInPlace(file, path, size))
        return failedSave(std::move(*changed));
    return {{}, std::nullopt, std::nullopt, true, unlocked};
}

std::optional<FileError> applyWrites(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path)
{
    return commitWrites(file, writes, path).error;
}

namespace {

// Closes the file a save wrote through. A network file system may report a
// failed write only now, so a failed close after a change is a save that may
// not have reached the disk.
SaveResult closeAfter(ByteFile& file, SaveResult result, const std::string& path)
{
    if (!file.close() && result.changedBytes)
        result.error = FileError{path, diskMessage(file.lastError()), FileProblem::Other, false};
    return result;
}

} // namespace

SaveResult commitAndClose(ByteFile& file, const std::vector<ByteWrite>& writes, const std::string& path,
                          const SaveOptions& options)
{
    return closeAfter(file, commitWrites(file, writes, path, options), path);
}

namespace {

// How many times a save locks the file again when another program renamed a
// new file over the one it had locked: an emulator saving the slot at that
// moment does so once, not over and over.
constexpr int kLockAttempts = 5;

// Opens the existing file, locks it, makes sure the lock holds the file the
// path names now, runs `write` on it and closes it.
template <typename Write>
SaveResult writeLocked(const std::string& path, const SaveOptions& options, Write write)
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        OpenedFile opened = openByteFile(path, OpenMode::ReadWrite);
        if (!opened.file)
            return failedSave({path, notWritten(opened.error)});
        bool unlocked = false;
        if (std::optional<FileError> refusal = lockForWriting(*opened.file, path, options.lockWait, unlocked))
            return failedSave(std::move(*refusal));
        if (!opened.file->isNamedBy(path))
            continue;
        SaveResult result = write(*opened.file);
        result.unlocked = result.unlocked || unlocked;
        return closeAfter(*opened.file, std::move(result), path);
    }
    return failedSave({path, notWritten("another program replaced the file again each time it was locked")});
}

} // namespace

std::vector<ByteWrite> writesInFile(std::vector<ByteWrite> memoryWrites, std::int64_t memoryOffset)
{
    for (ByteWrite& write : memoryWrites)
        write.offset += memoryOffset;
    return memoryWrites;
}

SaveResult saveState(const std::string& path, const SaveRequest& request, const SaveOptions& options)
{
    const SavePlan plan = planSave(request);
    if (!plan.ok())
        return {plan.refusals, std::nullopt, std::nullopt, false};
    return writeLocked(path, options,
                       [&](ByteFile& file) { return writeIntoLockedState(file, path, plan.writes, options); });
}

bool planChangesBytes(const SavePlan& plan, std::span<const ByteSpan> bytesRead)
{
    const auto holds = [&](const ByteWrite& write) {
        return std::ranges::any_of(bytesRead, [&](const ByteSpan& span) {
            return write.offset >= span.offset && write.end() <= span.end() &&
                   std::equal(write.bytes.begin(), write.bytes.end(), span.bytes.begin() + (write.offset - span.offset));
        });
    };
    return !std::ranges::all_of(plan.writes, holds);
}

} // namespace quelmar
