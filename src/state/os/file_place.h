// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save state reached once, through its folder.
//
// Between the open of a file and the end of its save, another program may
// rename a new file over the name (an emulator saving its slot), or another
// user who can write the folder may turn the name into a symbolic link to a
// private file. So the path is resolved once, its folder and the file are
// opened once, and every later step (the check that the name still holds the
// file, the temporary file beside it, the final exchange) goes through the
// folder's descriptor, never through the path again.
#pragma once

#include "byte_file.h"

#include <memory>
#include <optional>
#include <string>

namespace quelmar {

/// An open folder and the name of a file in it.
class FilePlace {
public:
    FilePlace(int folderFd, std::string folderPath, std::string name);
    ~FilePlace();
    FilePlace(FilePlace&& other) noexcept;
    FilePlace& operator=(FilePlace&& other) noexcept;
    FilePlace(const FilePlace&) = delete;
    FilePlace& operator=(const FilePlace&) = delete;

    [[nodiscard]] int folderFd() const { return m_folderFd; }
    /// The folder's path as it was resolved, for messages.
    [[nodiscard]] const std::string& folderPath() const { return m_folderPath; }
    [[nodiscard]] const std::string& name() const { return m_name; }

    /// What the name `entry` of the folder is now, a symbolic link itself
    /// rather than what it leads to; nothing when there is no such name.
    [[nodiscard]] std::optional<FileIdentity> identityOf(const std::string& entry) const;
    /// Whether the file's name in the folder still holds `file` (not a link to it).
    [[nodiscard]] bool holds(ByteFile& file) const;

private:
    int m_folderFd = -1;
    std::string m_folderPath;
    std::string m_name;
};

/// A file opened through its place, or why it could not be.
struct PlacedFile {
    std::optional<FilePlace> place;
    std::unique_ptr<ByteFile> file; ///< null when the open failed
    std::string error;
};

/// Resolves `path` (its symbolic links followed, once), opens the folder
/// that holds the file, and opens the file in it without following a link.
/// Never creates anything.
[[nodiscard]] PlacedFile openPlacedFile(const std::string& path, OpenMode mode);

} // namespace quelmar
