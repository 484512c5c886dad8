// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Files for the emulator tests: a scratch folder per test, whole-file reads
// and writes, and waiting for a file another program writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quelmar::emu {

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The full path of `name` inside the folder.
    [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }
    [[nodiscard]] std::string path() const { return m_path.string(); }
    /// The random part of the folder's name, to tell this test's files from another's.
    [[nodiscard]] std::string tag() const;

private:
    std::filesystem::path m_path;
};

/// The whole file; throws std::runtime_error when it cannot be read.
[[nodiscard]] Bytes readBytes(const std::string& path);
/// The whole file as text, empty when it cannot be read.
[[nodiscard]] std::string readText(const std::string& path);
/// Replaces the file's contents; throws std::runtime_error when it cannot.
void writeBytes(const std::string& path, std::span<const std::uint8_t> bytes);

/// A core's data in RetroArch's container ("RASTATE", a MEM block padded to
/// eight bytes, an empty END block), as RetroArch 1.14 writes it.
[[nodiscard]] Bytes inRetroArchContainer(std::span<const std::uint8_t> coreData);
/// The MEM block's data of a container as inRetroArchContainer writes it:
/// what RetroArch hands the core.
[[nodiscard]] Bytes coreDataOf(std::span<const std::uint8_t> container, std::size_t coreDataSize);

/// Polls every few milliseconds until `ready` returns true; false when
/// `timeout` passes first.
[[nodiscard]] bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

} // namespace quelmar::emu
