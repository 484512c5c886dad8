// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The few declarations of the public libretro API that our front end uses:
// the calls a core exports, the callbacks it calls back, and the constants
// and structures they pass. Written down here rather than taken from a
// libretro SDK, which Debian does not package on its own.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

inline constexpr unsigned RETRO_API_VERSION = 1;

// retro_get_memory_data() / retro_get_memory_size() regions.
inline constexpr unsigned RETRO_MEMORY_SAVE_RAM = 0;
inline constexpr unsigned RETRO_MEMORY_SYSTEM_RAM = 2;

// Environment requests the front end answers; every other one gets "no".
inline constexpr unsigned RETRO_ENVIRONMENT_GET_CAN_DUPE = 3;
inline constexpr unsigned RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY = 9;
inline constexpr unsigned RETRO_ENVIRONMENT_SET_PIXEL_FORMAT = 10;
inline constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE = 15;
inline constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE = 17;
inline constexpr unsigned RETRO_ENVIRONMENT_GET_LOG_INTERFACE = 27;
inline constexpr unsigned RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY = 31;
/// Set on requests that are not yet part of the stable API.
inline constexpr unsigned RETRO_ENVIRONMENT_EXPERIMENTAL = 0x10000;

enum retro_log_level {
    RETRO_LOG_DEBUG = 0,
    RETRO_LOG_INFO,
    RETRO_LOG_WARN,
    RETRO_LOG_ERROR,
};

typedef void (*retro_log_printf_t)(enum retro_log_level level, const char* fmt, ...);

struct retro_variable {
    const char* key;
    const char* value;
};

struct retro_log_callback {
    retro_log_printf_t log;
};

struct retro_game_info {
    const char* path;
    const void* data;
    std::size_t size;
    const char* meta;
};

struct retro_system_info {
    const char* library_name;
    const char* library_version;
    const char* valid_extensions;
    bool need_fullpath;
    bool block_extract;
};

typedef bool (*retro_environment_t)(unsigned cmd, void* data);
typedef void (*retro_video_refresh_t)(const void* data, unsigned width, unsigned height, std::size_t pitch);
typedef void (*retro_audio_sample_t)(std::int16_t left, std::int16_t right);
typedef std::size_t (*retro_audio_sample_batch_t)(const std::int16_t* data, std::size_t frames);
typedef void (*retro_input_poll_t)(void);
typedef std::int16_t (*retro_input_state_t)(unsigned port, unsigned device, unsigned index, unsigned id);

} // extern "C"
