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

// Where the time begins and how long it is in a numbered name: ten digits
// and a dash before it, a dash and 16 hex digits after it.
constexpr std::size_t kSequenceDigits = 10;
constexpr std::size_t kTimeLength = 26; // "20261212T130307.123456789Z"
constexpr std::size_t kChecksumDigits = 16;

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

std::string timeText(system_clock::time_point taken)
{
    const sys_days day = floor<days>(taken);
    const year_month_day date{day};
    const hh_mm_ss time{duration_cast<nanoseconds>(taken - day)};
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d.%09lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return text;
}

// The time a name's time part holds, only in the exact form written:
// signs, blanks, missing digits or an hour of 25 all come out different
// when written again.
std::optional<system_clock::time_point> parseTime(std::string_view text)
{
    if (text.size() != kTimeLength)
        return std::nullopt;
    const std::string copy(text);
    int year = 0;
    unsigned month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    long long nanos = 0;
    if (std::sscanf(copy.c_str(), "%4d%2u%2uT%2d%2d%2d.%9lld", &year, &month, &day, &hour, &minute, &second,
                    &nanos) != 7)
        return std::nullopt;
    const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok())
        return std::nullopt;
    const system_clock::time_point taken = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) +
                                           duration_cast<system_clock::duration>(nanoseconds(nanos));
    if (timeText(taken) != text)
        return std::nullopt;
    return taken;
}

std::optional<std::uint64_t> parseDigits(std::string_view text, int base)
{
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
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

std::string backupFileName(std::uint64_t sequence, system_clock::time_point taken, std::uint64_t checksum)
{
    char number[24];
    std::snprintf(number, sizeof number, "%010llu", static_cast<unsigned long long>(sequence));
    char sum[24];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(checksum));
    return number + std::string("-") + timeText(taken) + "-" + sum + std::string(kBackupSuffix);
}

std::string timeOnlyBackupFileName(system_clock::time_point taken)
{
    return timeText(taken) + std::string(kBackupSuffix);
}

std::optional<BackupName> parseBackupFileName(std::string_view name)
{
    if (!name.ends_with(kBackupSuffix))
        return std::nullopt;
    name.remove_suffix(kBackupSuffix.size());
    if (name.size() == kTimeLength) {
        const std::optional<system_clock::time_point> taken = parseTime(name);
        if (!taken)
            return std::nullopt;
        return BackupName{0, *taken, std::nullopt};
    }
    if (name.size() != kSequenceDigits + 1 + kTimeLength + 1 + kChecksumDigits || name[kSequenceDigits] != '-' ||
        name[kSequenceDigits + 1 + kTimeLength] != '-')
        return std::nullopt;
    const std::optional<std::uint64_t> sequence = parseDigits(name.substr(0, kSequenceDigits), 10);
    const std::optional<system_clock::time_point> taken = parseTime(name.substr(kSequenceDigits + 1, kTimeLength));
    const std::optional<std::uint64_t> checksum =
        parseDigits(name.substr(kSequenceDigits + 1 + kTimeLength + 1), 16);
    if (!sequence || *sequence == 0 || !taken || !checksum)
        return std::nullopt;
    return BackupName{*sequence, *taken, *checksum};
}

} // namespace quelmar
