// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Byte-positioned access to a file that already exists.
//
// Loading and saving go through this small interface rather than straight to
// the system so that tests can make the n-th write fail and check that a save
// puts every byte back. Nothing here ever creates, truncates or renames a
// file: a save state is edited in place, so hard links, symbolic links,
// ownership and permissions stay as the user had them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quelmar {

class ByteFile {
public:
    virtual ~ByteFile() = default;

    /// The file's length in bytes.
    [[nodiscard]] virtual std::int64_t size() const = 0;
    /// Reads exactly out.size() bytes at a 0-based offset; false on failure or short read.
    virtual bool readAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
    /// Writes all bytes at a 0-based offset; false on failure.
    virtual bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
    /// The system's words for the last failure.
    [[nodiscard]] virtual std::string lastError() const = 0;
};

enum class OpenMode : std::uint8_t { ReadOnly, ReadWrite };

struct OpenedFile {
    std::unique_ptr<ByteFile> file; ///< null when the open failed
    std::string error;              ///< the system's reason when it failed
};

/// Opens an existing regular file; never creates one.
[[nodiscard]] OpenedFile openByteFile(const std::string& path, OpenMode mode);

} // namespace quelmar
