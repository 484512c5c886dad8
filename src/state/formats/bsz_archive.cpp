// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsz_archive.h"

#include "byte_order.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace quelmar::formats {

namespace {

constexpr std::string_view kMemberEnd = ".bst";
constexpr std::string_view kQuickSlot = "Quick/Slot ";

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using MemberFile = std::unique_ptr<zip_file_t, FileCloser>;

// Opens the bytes as an archive that is only read: they stay the caller's.
Archive openForReading(std::span<const std::uint8_t> bytes, std::string& refusal)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        refusal = zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    // ZIP_CHECKCONS compares each member's local header with the central
    // directory, so a damaged archive is refused here rather than half read.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        refusal = zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// Another program's archive is refused as any ZIP always was; one that
// holds nothing but bsnes's states is named as bsnes's.
constexpr std::string_view kOtherArchive = "a zip archive, which this editor cannot edit";

BszListing refusedListing(std::string why)
{
    return {{}, "a bsnes state archive (.bsz) " + std::move(why)};
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool isZipArchive(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, std::string_view("PK\x03\x04", 4)) || startsWith(bytes, std::string_view("PK\x05\x06", 4));
}

BszListing listBszArchive(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    std::string refusal;
    const Archive archive = openForReading(bytes, refusal);
    if (!archive)
        return {{}, std::string(kOtherArchive)};
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    BszListing listing;
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0)
            return refusedListing("whose member " + std::to_string(i + 1) + " cannot be read");
        const std::string name = stat.name ? stat.name : "";
        const std::string shown = "\"" + printable(name) + "\"";
        if (!name.ends_with(kMemberEnd) || name.size() == kMemberEnd.size())
            return {{}, std::string(kOtherArchive) + ": it holds " + shown + ", which is no bsnes state (.bst)"};
        if (stat.encryption_method != ZIP_EM_NONE)
            return refusedListing("whose member " + shown + " is encrypted");
        if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
            return refusedListing("whose member " + shown + " is compressed in a way bsnes does not read");
        if (stat.size > limit) {
            return refusedListing("whose member " + shown + " is " + std::to_string(stat.size) +
                                  " bytes long, more than any save state");
        }
        if (!names.insert(name).second)
            return refusedListing("that holds two members named " + shown);
        listing.entries.push_back({name.substr(0, name.size() - kMemberEnd.size()),
                                   static_cast<std::int64_t>(stat.mtime), static_cast<std::uint64_t>(i),
                                   stat.size});
    }
    return listing;
}

BszMember readBszMember(std::span<const std::uint8_t> bytes, const BszEntry& entry)
{
    const auto failed = [&](const std::string& why) {
        return BszMember{{}, "a bsnes state archive (.bsz) whose member \"" + printable(entry.slot) +
                                 ".bst\" cannot be read (" + why + ")"};
    };
    std::string refusal;
    const Archive archive = openForReading(bytes, refusal);
    if (!archive)
        return failed(refusal);
    const MemberFile file(zip_fopen_index(archive.get(), entry.index, 0));
    if (!file)
        return failed(zip_strerror(archive.get()));
    BszMember member;
    // One byte more than the listing gives, so that a member that holds
    // more than its header says is found out rather than cut.
    member.bytes.resize(static_cast<std::size_t>(entry.size) + 1);
    std::size_t got = 0;
    while (got < member.bytes.size()) {
        const zip_int64_t read = zip_fread(file.get(), member.bytes.data() + got, member.bytes.size() - got);
        if (read < 0)
            return failed(zip_file_strerror(file.get()));
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    if (got != entry.size)
        return failed("it holds " + std::to_string(got) + " bytes, its header says " + std::to_string(entry.size));
    member.bytes.resize(got);
    return member;
}

std::vector<std::uint8_t> replaceBszMember(std::span<const std::uint8_t> bytes, std::string_view slot,
                                           std::span<const std::uint8_t> member, std::int64_t modified)
{
    zip_error_t error;
    zip_error_init(&error);
    // libzip writes the new archive into the same buffer source, which then
    // outlives the archive so that the result can be read from it. The
    // source gets a copy of the bytes that it owns: when its write is
    // committed, the libzip Debian ships frees the buffer it began with, even
    // one it was told not to free, so it must never be given the caller's.
    void* copy = std::malloc(std::max<std::size_t>(bytes.size(), 1));
    if (!copy)
        return {};
    std::memcpy(copy, bytes.data(), bytes.size());
    Source source(zip_source_buffer_create(copy, bytes.size(), 1, &error));
    zip_error_fini(&error);
    if (!source) {
        std::free(copy);
        return {};
    }
    zip_t* opened = zip_open_from_source(source.get(), 0, nullptr);
    if (!opened)
        return {};
    zip_source_keep(source.get()); // the archive holds one reference now, `source` the other
    Archive archive(opened);
    const std::string name = std::string(slot) + std::string(kMemberEnd);
    zip_source_t* data = zip_source_buffer(archive.get(), member.data(), member.size(), 0);
    if (!data)
        return {};
    const zip_int64_t found = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
    zip_int64_t index = found;
    if (found >= 0) {
        if (zip_file_replace(archive.get(), static_cast<zip_uint64_t>(found), data, 0) != 0) {
            zip_source_free(data);
            return {};
        }
    } else {
        index = zip_file_add(archive.get(), name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return {};
        }
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive.get(), at, ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(archive.get(), at, static_cast<time_t>(modified), 0) != 0)
        return {};
    if (zip_close(archive.get()) != 0)
        return {};
    (void)archive.release(); // zip_close freed it

    if (zip_source_open(source.get()) != 0)
        return {};
    std::vector<std::uint8_t> out;
    std::uint8_t piece[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_source_read(source.get(), piece, sizeof piece);
        if (read < 0) {
            zip_source_close(source.get());
            return {};
        }
        if (read == 0)
            break;
        out.insert(out.end(), piece, piece + read);
    }
    zip_source_close(source.get());
    return out;
}

std::string bszSlotName(std::string_view slot)
{
    if (allDigits(slot)) {
        const std::size_t first = std::min(slot.find_first_not_of('0'), slot.size() - 1);
        return std::string(kQuickSlot) + std::string(slot.substr(first));
    }
    if (slot.ends_with(kMemberEnd))
        slot.remove_suffix(kMemberEnd.size());
    return std::string(slot);
}

std::string bszSlotArgument(std::string_view slot)
{
    if (slot.starts_with(kQuickSlot) && allDigits(slot.substr(kQuickSlot.size())))
        return std::string(slot.substr(kQuickSlot.size()));
    return std::string(slot);
}

} // namespace quelmar::formats
