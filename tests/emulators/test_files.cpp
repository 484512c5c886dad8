// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quelmar::emu {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmar-emu-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::tag() const
{
    const std::string name = m_path.filename().string();
    return name.substr(name.rfind('-') + 1);
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Bytes inRetroArchContainer(std::span<const std::uint8_t> coreData)
{
    const auto appendLe32 = [](Bytes& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    Bytes state = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1, 'M', 'E', 'M', ' '};
    appendLe32(state, static_cast<std::uint32_t>(coreData.size()));
    state.insert(state.end(), coreData.begin(), coreData.end());
    state.resize(state.size() + (8 - coreData.size() % 8) % 8, 0);
    state.insert(state.end(), {'E', 'N', 'D', ' '});
    appendLe32(state, 0);
    return state;
}

Bytes coreDataOf(std::span<const std::uint8_t> container, std::size_t coreDataSize)
{
    constexpr std::size_t kMemData = 16;
    if (container.size() < kMemData + coreDataSize)
        return {};
    const auto data = container.subspan(kMemData, coreDataSize);
    return {data.begin(), data.end()};
}

} // namespace quelmar::emu
