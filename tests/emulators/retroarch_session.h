// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RetroArch itself, headless, driven over its network commands: no window,
// no sound, a configuration and a home folder of its own in a scratch
// folder, and a UDP port of its own so that sessions running side by side
// never take each other's commands. Every request waits for its reply with
// a time-out; a failure throws std::runtime_error with the end of
// RetroArch's log.
#pragma once

#include "child_process.h"
#include "test_files.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quelmar::emu {

class RetroArchSession {
public:
    struct Options {
        std::string core;            ///< the libretro core's path
        std::string rom;             ///< the content; its name must be this session's own
        bool compressStates = false; ///< savestate_file_compression
    };

    /// Writes the configuration into `folder` (which must exist and stay)
    /// and starts RetroArch on the ROM.
    RetroArchSession(const std::string& folder, const Options& options);
    /// Kills RetroArch if it still runs.
    ~RetroArchSession();
    RetroArchSession(const RetroArchSession&) = delete;
    RetroArchSession& operator=(const RetroArchSession&) = delete;

    /// Waits until RetroArch answers and plays this session's ROM.
    void waitUntilPlaying(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    /// READ_CORE_MEMORY, in pieces as large as a datagram carries.
    [[nodiscard]] Bytes readMemory(std::uint32_t address, std::size_t length);
    /// WRITE_CORE_MEMORY.
    void writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes);
    /// All 128 KiB of work RAM, $7E0000..$7FFFFF.
    [[nodiscard]] Bytes readWram();

    /// Where slot 0 lives: SAVE_STATE writes it, LOAD_STATE reads it.
    [[nodiscard]] std::string slotPath() const;
    /// SAVE_STATE, then waits until the file is whole; returns its bytes.
    [[nodiscard]] Bytes saveState(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    /// LOAD_STATE from slot 0. RetroArch answers nothing: see what memory
    /// holds to know it is done.
    void loadState();
    /// Polls READ_CORE_MEMORY until `address` holds `bytes`.
    void waitForMemory(std::uint32_t address, std::span<const std::uint8_t> bytes,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

    /// QUIT, and waits until RetroArch has ended by itself.
    void quit(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    /// The end of RetroArch's log, for failure messages.
    [[nodiscard]] std::string logTail() const;

private:
    void send(const std::string& command);
    std::string request(const std::string& command, const std::string& replyPrefix,
                        std::chrono::milliseconds timeout);
    [[noreturn]] void fail(const std::string& what) const;

    std::string m_folder;
    std::string m_contentName;
    std::string m_logPath;
    int m_socket = -1;
    std::unique_ptr<ChildProcess> m_process;
};

/// True when `file` is a whole state as RetroArch writes one: a RASTATE
/// file up to its END block, or an #RZIPv file whose header has its size
/// filled in (the last thing written) and whose chunks all arrived.
[[nodiscard]] bool isWholeRetroArchState(std::span<const std::uint8_t> file);

} // namespace quelmar::emu
