// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One save: the plan of what it writes (save_plan.cpp), the file opened once
// through its folder and locked, and the write, in place (in_place_write.cpp)
// or by replacing a compressed file whole (state_writer.cpp,
// file_replacement.cpp).
#include "save_state.h"

#include "state_writer.h"
#include "state/os/failure_words.h"
#include "state/os/file_place.h"

namespace quelmar {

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
    // The path is resolved once and the file opened through its folder:
    // every later step goes through these two, never the path again, so a
    // name turned into a symbolic link meanwhile leads nowhere else.
    PlacedFile opened = openPlacedFile(path, OpenMode::ReadWrite);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (attempt > 0) {
            OpenedFile again = openByteFileIn(opened.place->folderFd(), opened.place->name(), OpenMode::ReadWrite);
            opened.file = std::move(again.file);
            opened.error = std::move(again.error);
        }
        if (!opened.file)
            return failedSave({path, notWritten(opened.error)});
        bool unlocked = false;
        if (std::optional<FileError> refusal = lockForWriting(*opened.file, path, options.lockWait, unlocked))
            return failedSave(std::move(*refusal));
        if (!opened.place->holds(*opened.file))
            continue;
        SaveResult result = write(*opened.place, *opened.file);
        result.unlocked = result.unlocked || unlocked;
        return closeAfter(*opened.file, std::move(result), path);
    }
    return failedSave({path, notWritten("another program replaced the file again each time it was locked")});
}

} // namespace

SaveResult saveState(const std::string& path, const SaveRequest& request, const SaveOptions& options)
{
    const SavePlan plan = planSave(request);
    if (!plan.ok())
        return {plan.refusals, std::nullopt, std::nullopt, false};
    return writeLocked(path, options,
                       [&](const FilePlace& place, ByteFile& file) {
                           return writeIntoLockedState(place, file, path, plan.writes, options);
                       });
}

} // namespace quelmar
