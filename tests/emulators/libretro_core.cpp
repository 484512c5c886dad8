// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "libretro_core.h"

#include "libretro_api.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quelmar::emu {

// The exported functions of a core this front end calls.
struct LibretroCore::Api {
    void (*init)();
    void (*deinit)();
    unsigned (*apiVersion)();
    void (*getSystemInfo)(retro_system_info*);
    void (*setEnvironment)(retro_environment_t);
    void (*setVideoRefresh)(retro_video_refresh_t);
    void (*setAudioSample)(retro_audio_sample_t);
    void (*setAudioSampleBatch)(retro_audio_sample_batch_t);
    void (*setInputPoll)(retro_input_poll_t);
    void (*setInputState)(retro_input_state_t);
    bool (*loadGame)(const retro_game_info*);
    void (*unloadGame)();
    void (*run)();
    std::size_t (*serializeSize)();
    bool (*serialize)(void*, std::size_t);
    bool (*unserialize)(const void*, std::size_t);
    void* (*getMemoryData)(unsigned);
    std::size_t (*getMemorySize)(unsigned);
};

namespace {

// What the callbacks need; libretro gives them no context, see the class comment.
bool g_verbose = false;
std::string g_systemDirectory;
std::string g_optionKey;
std::string g_optionValue;

extern "C" void logFromCore(enum retro_log_level level, const char* format, ...)
{
    if (!g_verbose && level < RETRO_LOG_WARN)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

extern "C" bool answerEnvironment(unsigned request, void* data)
{
    switch (request & ~RETRO_ENVIRONMENT_EXPERIMENTAL) {
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
        *static_cast<bool*>(data) = true;
        return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) = g_systemDirectory.c_str();
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return true; // nothing is drawn, any format will do
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        if (g_optionKey.empty() || !variable->key || g_optionKey != variable->key)
            return false;
        variable->value = g_optionValue.c_str();
        return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = false;
        return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = logFromCore;
        return true;
    default:
        return false; // core options, memory maps and the rest: the defaults are what the tests want
    }
}

extern "C" void ignoreVideo(const void*, unsigned, unsigned, std::size_t) {}
extern "C" void ignoreAudioSample(std::int16_t, std::int16_t) {}
extern "C" std::size_t ignoreAudioBatch(const std::int16_t*, std::size_t frames)
{
    return frames;
}
extern "C" void pollNoInput() {}
extern "C" std::int16_t noInput(unsigned, unsigned, unsigned, unsigned)
{
    return 0;
}

template <typename Function>
void resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        throw std::runtime_error(std::string("the core has no ") + name);
}

} // namespace

void answerCoreOption(std::string key, std::string value)
{
    g_optionKey = std::move(key);
    g_optionValue = std::move(value);
}

LibretroCore::LibretroCore(const std::string& corePath, bool verbose)
{
    g_verbose = verbose;
    m_library = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        throw std::runtime_error("cannot open the core: " + std::string(dlerror()));

    m_api = std::make_unique<Api>();
    resolve(m_library, "retro_init", m_api->init);
    resolve(m_library, "retro_deinit", m_api->deinit);
    resolve(m_library, "retro_api_version", m_api->apiVersion);
    resolve(m_library, "retro_get_system_info", m_api->getSystemInfo);
    resolve(m_library, "retro_set_environment", m_api->setEnvironment);
    resolve(m_library, "retro_set_video_refresh", m_api->setVideoRefresh);
    resolve(m_library, "retro_set_audio_sample", m_api->setAudioSample);
    resolve(m_library, "retro_set_audio_sample_batch", m_api->setAudioSampleBatch);
    resolve(m_library, "retro_set_input_poll", m_api->setInputPoll);
    resolve(m_library, "retro_set_input_state", m_api->setInputState);
    resolve(m_library, "retro_load_game", m_api->loadGame);
    resolve(m_library, "retro_unload_game", m_api->unloadGame);
    resolve(m_library, "retro_run", m_api->run);
    resolve(m_library, "retro_serialize_size", m_api->serializeSize);
    resolve(m_library, "retro_serialize", m_api->serialize);
    resolve(m_library, "retro_unserialize", m_api->unserialize);
    resolve(m_library, "retro_get_memory_data", m_api->getMemoryData);
    resolve(m_library, "retro_get_memory_size", m_api->getMemorySize);
    if (m_api->apiVersion() != RETRO_API_VERSION)
        throw std::runtime_error("the core speaks libretro API version " + std::to_string(m_api->apiVersion()));

    // The environment comes first: cores ask for the log interface in
    // retro_init. The other callbacks follow it, as RetroArch orders them:
    // Mesen-S hands them to objects it makes in retro_init, and crashes
    // when they come earlier.
    m_api->setEnvironment(answerEnvironment);
    m_api->init();
    m_api->setVideoRefresh(ignoreVideo);
    m_api->setAudioSample(ignoreAudioSample);
    m_api->setAudioSampleBatch(ignoreAudioBatch);
    m_api->setInputPoll(pollNoInput);
    m_api->setInputState(noInput);
}

LibretroCore::~LibretroCore()
{
    if (m_gameLoaded)
        m_api->unloadGame();
    m_api->deinit();
    // The library stays mapped: the process ends soon after, and a core's
    // threads or exit handlers may still point into its code.
}

void LibretroCore::loadGame(const std::string& romPath)
{
    std::ifstream in(romPath, std::ios::binary);
    m_rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw std::runtime_error("cannot read the ROM " + romPath);
    m_romPath = romPath;
    g_systemDirectory = std::filesystem::path(romPath).parent_path().string();

    const retro_game_info game{m_romPath.c_str(), m_rom.data(), m_rom.size(), nullptr};
    if (!m_api->loadGame(&game))
        throw std::runtime_error("the core refused the ROM " + romPath);
    m_gameLoaded = true;
}

void LibretroCore::runFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
        m_api->run();
}

std::vector<std::uint8_t> LibretroCore::serialize()
{
    std::vector<std::uint8_t> state(m_api->serializeSize());
    if (state.empty() || !m_api->serialize(state.data(), state.size()))
        throw std::runtime_error("the core could not serialize its state");
    return state;
}

bool LibretroCore::unserialize(const std::vector<std::uint8_t>& state)
{
    return m_api->unserialize(state.data(), state.size());
}

std::span<std::uint8_t> LibretroCore::memory(unsigned region)
{
    auto* data = static_cast<std::uint8_t*>(m_api->getMemoryData(region));
    return data ? std::span<std::uint8_t>(data, m_api->getMemorySize(region)) : std::span<std::uint8_t>();
}

} // namespace quelmar::emu
