// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "retroarch_session.h"

#include "emulator_paths.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quelmar::emu {

namespace {

// A reply carries three characters a byte; this many fit a datagram easily.
constexpr std::size_t kReadPiece = 16 * 1024;
constexpr auto kReplyTimeout = std::chrono::seconds(10);
constexpr std::uint32_t kWramAddress = 0x7E0000;

std::uint64_t littleEndian(std::span<const std::uint8_t> bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// A port nobody uses right now. RetroArch binds it moments later; should
// another program take it in between, the session notices (the answers
// name other content, or none come) and fails rather than mixing sessions.
std::uint16_t freeUdpPort()
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (probe >= 0)
            ::close(probe);
        throw std::runtime_error("cannot find a free UDP port");
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

void writeConfig(const std::string& path, const std::string& folder, const std::string& core, std::uint16_t port,
                 bool compress)
{
    const auto quoted = [](const std::string& value) { return "\"" + value + "\""; };
    std::ofstream config(path, std::ios::trunc);
    // No window, no sound, no input devices, no menu: commands only.
    config << "video_driver = \"null\"\n"
              "audio_driver = \"null\"\n"
              "input_driver = \"null\"\n"
              "input_joypad_driver = \"null\"\n"
              "menu_driver = \"null\"\n"
              "midi_driver = \"null\"\n"
              "network_cmd_enable = \"true\"\n"
           << "network_cmd_port = " << quoted(std::to_string(port)) << "\n"
           << "stdin_cmd_enable = \"false\"\n"
              "quit_press_twice = \"false\"\n"
              "config_save_on_exit = \"false\"\n"
              "pause_nonactive = \"false\"\n"
              "video_threaded = \"false\"\n"
              "rewind_enable = \"false\"\n"
              "cheevos_enable = \"false\"\n"
              "discord_allow = \"false\"\n"
              // RetroArch lists the cores in the core's folder with their
              // .info files, which say whether a core can save states at all.
              "libretro_info_path = \"/usr/share/libretro/info\"\n"
              // Without this, every session rewrites a cache in that system
              // folder, and one session can read it half written by another
              // running beside it, then refuse to save a state.
              "core_info_cache_enable = \"false\"\n"
           << "libretro_directory = " << quoted(std::filesystem::path(core).parent_path().string()) << "\n"
              // Everything RetroArch writes stays in the session's folder.
           << "savestate_directory = " << quoted(folder + "/states") << "\n"
           << "savefile_directory = " << quoted(folder + "/saves") << "\n"
           << "system_directory = " << quoted(folder + "/system") << "\n"
           << "screenshot_directory = " << quoted(folder + "/system") << "\n"
           << "cache_directory = " << quoted(folder + "/system") << "\n"
           << "playlist_directory = " << quoted(folder + "/system") << "\n"
           << "savestate_file_compression = " << quoted(compress ? "true" : "false") << "\n"
           << "state_slot = \"0\"\n"
              "savestate_auto_index = \"false\"\n"
              "savestate_auto_save = \"false\"\n"
              "savestate_auto_load = \"false\"\n"
              "savestate_thumbnail_enable = \"false\"\n"
              "block_sram_overwrite = \"false\"\n"
              "sort_savestates_enable = \"false\"\n"
              "sort_savefiles_enable = \"false\"\n"
              "sort_savestates_by_content_enable = \"false\"\n"
              "sort_savefiles_by_content_enable = \"false\"\n"
              "history_list_enable = \"false\"\n"
              "content_runtime_log = \"false\"\n"
              "auto_overrides_enable = \"false\"\n"
              "auto_remaps_enable = \"false\"\n"
              "game_specific_options = \"false\"\n";
    config.close();
    if (!config)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

RetroArchSession::RetroArchSession(const std::string& folder, const Options& options)
    : m_folder(folder), m_contentName(std::filesystem::path(options.rom).stem().string()),
      m_logPath(folder + "/retroarch.log")
{
    for (const char* sub : {"states", "saves", "system", "home"})
        std::filesystem::create_directories(folder + "/" + sub);
    const std::uint16_t port = freeUdpPort();
    const std::string config = folder + "/retroarch.cfg";
    writeConfig(config, folder, options.core, port, options.compressStates);

    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connected: only RetroArch's answers reach this socket.
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot open a UDP socket");

    const std::string home = folder + "/home";
    // Its own home keeps RetroArch's core options, playlists and logs out of
    // the user's; without a session bus, D-Bus warnings must not be fatal.
    m_process = std::make_unique<ChildProcess>(ChildProcess::Setup{
        {kRetroArch, "--config", config, "--verbose", "-L", options.core, options.rom},
        environmentWith({"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                         "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share",
                         "DBUS_FATAL_WARNINGS=0", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}),
        m_logPath,
        {},
        folder});
}

RetroArchSession::~RetroArchSession()
{
    m_process.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

void RetroArchSession::send(const std::string& command)
{
    // Nobody listening yet answers with an error on a later call; that is
    // what the waits are for.
    (void)::send(m_socket, command.data(), command.size(), MSG_NOSIGNAL);
}

std::string RetroArchSession::request(const std::string& command, const std::string& replyPrefix,
                                      std::chrono::milliseconds timeout)
{
    send(command);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd ready{m_socket, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t received = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        if (received <= 0)
            continue; // a refused datagram before RetroArch listened
        std::string reply(buffer.data(), static_cast<std::size_t>(received));
        // An answer that arrives late to an earlier request is passed over.
        if (reply.starts_with(replyPrefix))
            return reply;
    }
}

void RetroArchSession::waitUntilPlaying(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!m_process->running())
            fail("RetroArch ended before it played the ROM");
        const std::string status = request("GET_STATUS", "GET_STATUS ", std::chrono::milliseconds(250));
        if (status.find(" PLAYING ") == std::string::npos)
            continue;
        if (status.find("," + m_contentName + ",") == std::string::npos)
            fail("another RetroArch answers on this session's port: " + status);
        return;
    }
    fail("RetroArch did not play the ROM in time");
}

Bytes RetroArchSession::readMemory(std::uint32_t address, std::size_t length)
{
    Bytes memory;
    for (std::size_t done = 0; done < length; done += kReadPiece) {
        const std::size_t piece = std::min(kReadPiece, length - done);
        const std::string at = hex(address + static_cast<std::uint32_t>(done));
        const std::string prefix = "READ_CORE_MEMORY " + at + " ";
        const std::string reply = request(prefix + std::to_string(piece), prefix, kReplyTimeout);
        if (reply.empty())
            fail("no answer to READ_CORE_MEMORY " + at);
        std::istringstream bytes(reply.substr(prefix.size()));
        std::string token;
        std::size_t count = 0;
        while (bytes >> token && count < piece) {
            if (token.size() != 2 || !std::isxdigit(static_cast<unsigned char>(token[0])) ||
                !std::isxdigit(static_cast<unsigned char>(token[1])))
                fail("READ_CORE_MEMORY " + at + " answered: " + reply.substr(0, 200));
            memory.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
            ++count;
        }
        if (count != piece)
            fail("READ_CORE_MEMORY " + at + " gave " + std::to_string(count) + " of " + std::to_string(piece) +
                 " bytes");
    }
    return memory;
}

void RetroArchSession::writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    std::string command = "WRITE_CORE_MEMORY " + hex(address);
    for (const std::uint8_t byte : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, " %02X", byte);
        command += text;
    }
    const std::string prefix = "WRITE_CORE_MEMORY " + hex(address) + " ";
    const std::string reply = request(command, prefix, kReplyTimeout);
    if (reply.empty() || std::stoul(reply.substr(prefix.size())) != bytes.size())
        fail("WRITE_CORE_MEMORY " + hex(address) + " answered: " + reply);
}

Bytes RetroArchSession::readWram()
{
    return readMemory(kWramAddress, 128 * 1024);
}

std::string RetroArchSession::slotPath() const
{
    return m_folder + "/states/" + m_contentName + ".state";
}

Bytes RetroArchSession::saveState(std::chrono::milliseconds timeout)
{
    // RetroArch writes the file in the background while it goes on playing;
    // the file is ours once it is whole.
    std::filesystem::remove(slotPath());
    send("SAVE_STATE");
    Bytes state;
    const bool whole = waitUntil(
        [&] {
            if (!std::filesystem::exists(slotPath()))
                return false;
            state = readBytes(slotPath());
            return isWholeRetroArchState(state);
        },
        timeout);
    if (!whole)
        fail("SAVE_STATE wrote no whole state to " + slotPath() + " in time (" + std::to_string(state.size()) +
             " bytes so far)");
    return state;
}

void RetroArchSession::loadState()
{
    send("LOAD_STATE");
}

void RetroArchSession::waitForMemory(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                     std::chrono::milliseconds timeout)
{
    Bytes seen;
    if (!waitUntil(
            [&] {
                seen = readMemory(address, bytes.size());
                return std::equal(seen.begin(), seen.end(), bytes.begin(), bytes.end());
            },
            timeout))
        fail("memory at " + hex(address) + " did not become what was expected in time");
}

void RetroArchSession::quit(std::chrono::milliseconds timeout)
{
    send("QUIT");
    const std::optional<int> status = m_process->waitFor(timeout);
    if (!status)
        fail("RetroArch did not quit in time");
    if (*status != 0)
        fail("RetroArch quit with status " + std::to_string(*status));
}

std::string RetroArchSession::logTail() const
{
    const std::string log = readText(m_logPath);
    constexpr std::size_t kTail = 4000;
    return log.size() > kTail ? log.substr(log.size() - kTail) : log;
}

void RetroArchSession::fail(const std::string& what) const
{
    throw std::runtime_error(what + "\n--- the end of RetroArch's log (" + m_logPath + ") ---\n" + logTail());
}

bool isWholeRetroArchState(std::span<const std::uint8_t> file)
{
    const auto startsWith = [&](std::string_view magic) {
        return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
    };
    if (startsWith(std::string_view("#RZIPv\x01#", 8))) {
        // Header: magic, chunk size (4 bytes), whole size (8 bytes), then
        // chunks, each its compressed size (4 bytes) and its data.
        if (file.size() < 20)
            return false;
        const std::uint64_t chunkSize = littleEndian(file, 8, 4);
        const std::uint64_t wholeSize = littleEndian(file, 12, 8);
        if (chunkSize == 0 || wholeSize == 0)
            return false;
        std::size_t at = 20;
        std::uint64_t chunks = 0;
        while (at + 4 <= file.size()) {
            at += 4 + littleEndian(file, at, 4);
            ++chunks;
        }
        return at == file.size() && chunks == (wholeSize + chunkSize - 1) / chunkSize;
    }
    if (startsWith("RASTATE")) {
        // Blocks after the 8-byte header: a 4-character name, a 4-byte
        // size and the data padded to 8 bytes; "END " closes the file.
        std::size_t at = 8;
        while (at + 8 <= file.size()) {
            const bool end = std::equal(file.begin() + static_cast<std::ptrdiff_t>(at),
                                        file.begin() + static_cast<std::ptrdiff_t>(at + 4), "END ");
            const std::uint64_t size = littleEndian(file, at + 4, 4);
            at += 8 + ((size + 7) & ~std::uint64_t(7));
            if (end)
                return at == file.size();
        }
    }
    return false;
}

} // namespace quelmar::emu
