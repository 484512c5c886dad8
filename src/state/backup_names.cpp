// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backup_names.h"

#include <cstdint>
#include <cstdio>

namespace quelmar {

namespace {

using namespace std::chrono;

constexpr std::string_view kBackupSuffix = ".backup";

// Room for the hash and its dash within the 255 bytes a file name may have.
constexpr std::size_t kLongestNamePart = 200;

// FNV-1a: stable across builds and machines, unlike std::hash, so a path
// keeps its folder from one version of the program to the next. It only has
// to tell a few paths apart; the file name beside it does the rest.
std::uint64_t pathHash(std::string_view path)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Cuts a long name without splitting a UTF-8 character in two.
std::string_view shortened(std::string_view name)
{
    if (name.size() <= kLongestNamePart)
        return name;
    std::size_t end = kLongestNamePart;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

std::string backupFolderName(std::string_view absolutePath)
{
    std::string_view fileName = absolutePath.substr(absolutePath.find_last_of('/') + 1);
    if (fileName.empty())
        fileName = "save-state";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pathHash(absolutePath)));
    return std::string(shortened(fileName)) + "-" + hash;
}

std::string backupFileName(system_clock::time_point taken)
{
    const sys_days day = floor<days>(taken);
    const year_month_day date{day};
    const hh_mm_ss time{duration_cast<nanoseconds>(taken - day)};
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02u%02uT%02d%02d%02d.%09lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return name + std::string(kBackupSuffix);
}

std::optional<system_clock::time_point> backupTimeFromName(std::string_view name)
{
    if (!name.ends_with(kBackupSuffix) || name.size() > 40)
        return std::nullopt;
    const std::string text(name);
    int year = 0;
    unsigned month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    long long nanos = 0;
    if (std::sscanf(text.c_str(), "%4d%2u%2uT%2d%2d%2d.%9lld", &year, &month, &day, &hour, &minute, &second,
                    &nanos) != 7)
        return std::nullopt;
    const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok())
        return std::nullopt;
    const system_clock::time_point taken = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) +
                                           duration_cast<system_clock::duration>(nanoseconds(nanos));
    // Only the exact form this program writes: signs, blanks, missing
    // digits or an hour of 25 all come out different when written again.
    if (backupFileName(taken) != name)
        return std::nullopt;
    return taken;
}

} // namespace quelmar
