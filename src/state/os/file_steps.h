// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A watch on every file-system step a save takes, for tests.
//
// Whether a save survives a power cut depends on the order of its steps
// (each sync before the step that relies on it), and whether it survives an
// emulator saving at the same moment depends on what it does between them.
// The real byte files and the real disk of the backup store report each step
// here before they take it; a test installs a watch to record the order, or
// to play the emulator at the n-th step. With no watch, a step costs one
// check of a pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quelmar {

enum class FileStep : std::uint8_t {
    Read,       ///< of a save state or a backup, through a byte file
    Write,      ///< into a save state in place, or into a new file
    Sync,       ///< of a file or a folder
    Create,     ///< a new file in a folder
    MakeFolder,
    Rename,     ///< a new name that replaces nothing
    Exchange,   ///< two names of one folder swap their files
    Remove,     ///< a name goes from a folder
    Lock,       ///< a save state's lock is taken
};

struct FileStepEvent {
    FileStep step = FileStep::Read;
    std::uint64_t inode = 0; ///< of the file or folder the step works on (for a name: its folder)
    std::string name;        ///< the name in the folder, for the steps that take one
};

/// Reports a step on the descriptor `fd` (a file, or the folder of `name`) to
/// the watch, if one is installed.
void noteFileStep(FileStep step, int fd, std::string_view name = {});

/// Installs a watch for as long as it lives; one at a time.
class FileStepWatch {
public:
    explicit FileStepWatch(std::function<void(const FileStepEvent&)> watch);
    ~FileStepWatch();
    FileStepWatch(const FileStepWatch&) = delete;
    FileStepWatch& operator=(const FileStepWatch&) = delete;
};

} // namespace quelmar
