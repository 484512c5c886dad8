// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mesen2_state.h"

#include "byte_order.h"
#include "deflate_codec.h"
#include "state/game/field_map.h"

#include <optional>
#include <string_view>

namespace quelmar::formats {

namespace {

constexpr std::string_view kSignature = "MSS";
constexpr std::uint32_t kFormatVersion = 4;
constexpr std::size_t kFormatAt = 7;
constexpr std::size_t kConsoleTypeAt = 11;
constexpr std::uint32_t kSnes = 0;
constexpr std::size_t kFrameSizeAt = 15; // then width, height and scale
constexpr std::size_t kFrameLengthAt = 31;
constexpr std::size_t kFrameAt = 35;
// Mesen 2 takes a preview's stream of at most 2 MiB and refuses the state
// otherwise, so a longer one is not a state it wrote.
constexpr std::uint32_t kLongestFrame = 2 * 1024 * 1024;
// No file system gives a file a longer name.
constexpr std::uint32_t kLongestName = 4096;
constexpr std::uint8_t kCompressed = 1;
constexpr std::string_view kWorkRamKey = "memoryManager.workRam";
const std::string kWhat = "a Mesen 2 state";

Mesen2Decoded refusedAs(std::string why)
{
    Mesen2Decoded decoded;
    decoded.refusal = kWhat + " " + std::move(why);
    return decoded;
}

std::string mebibytes(std::size_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// Whether Mesen 2 takes the byte in an entry's name: printable, no space.
bool isNameByte(std::uint8_t byte)
{
    return byte > ' ' && byte < 0x7F;
}

struct BodyWalk {
    std::optional<std::size_t> memory;
    std::string refusal;
};

// Walks the entries as Mesen 2 reads them, to the end of the body, and
// finds the work RAM's value.
BodyWalk walkBody(std::span<const std::uint8_t> body)
{
    BodyWalk walk;
    const auto fail = [&walk](std::string why) {
        walk.refusal = std::move(why);
        return walk;
    };
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = at;
        while (end < body.size() && isNameByte(body[end]))
            ++end;
        if (end == body.size() || body[end] != 0 || end == at)
            return fail("whose body holds a damaged entry name at byte " + std::to_string(at));
        const std::string_view name(reinterpret_cast<const char*>(body.data() + at), end - at);
        at = end + 1;
        // Mesen 2 wants more than the length after a name: an entry that
        // ends the body with an empty value is refused by it too.
        if (body.size() - at <= 4)
            return fail("whose body ends inside the length of entry \"" + std::string(name) + "\"");
        const std::uint32_t length = readLe32(body, at);
        at += 4;
        if (length > body.size() - at)
            return fail("whose entry \"" + std::string(name) + "\" runs past the end of its body");
        if (name == kWorkRamKey) {
            if (walk.memory)
                return fail("whose body holds the work RAM twice");
            if (length != static_cast<std::uint32_t>(kGameMemorySize))
                return fail("whose work RAM is " + std::to_string(length) + " bytes long, not " +
                            std::to_string(kGameMemorySize));
            walk.memory = at;
        }
        at += length;
    }
    if (!walk.memory)
        return fail("without the work RAM (entry \"" + std::string(kWorkRamKey) + "\")");
    return walk;
}

} // namespace

bool isMesen2State(std::span<const std::uint8_t> bytes)
{
    return startsWith(bytes, kSignature) && bytes.size() >= kFormatAt + 4 &&
           readLe32(bytes, kFormatAt) == kFormatVersion;
}

Mesen2Decoded decodeMesen2State(std::span<const std::uint8_t> file, std::size_t limit)
{
    if (!isMesen2State(file))
        return refusedAs("without its signature and format version 4");
    if (file.size() < kFrameAt)
        return refusedAs("cut short inside its header");
    if (const std::uint32_t console = readLe32(file, kConsoleTypeAt); console != kSnes)
        return refusedAs("of another console than the SNES (console type " + std::to_string(console) + ")");

    const std::uint32_t frameSize = readLe32(file, kFrameSizeAt);
    const std::uint32_t frameLength = readLe32(file, kFrameLengthAt);
    if (frameSize > limit)
        return refusedAs("whose screen preview would inflate to " + std::to_string(frameSize) +
                         " bytes, more than the " + mebibytes(limit) + " any save state needs");
    if (frameLength > kLongestFrame)
        return refusedAs("whose screen preview is " + std::to_string(frameLength) +
                         " bytes long, more than Mesen 2 takes (" + mebibytes(kLongestFrame) + ")");
    if (frameLength > file.size() - kFrameAt)
        return refusedAs("whose screen preview runs past the end of the file");
    if (!inflateZlib(file.subspan(kFrameAt, frameLength), frameSize))
        return refusedAs("whose screen preview is damaged or not of its stated size");

    std::size_t at = kFrameAt + frameLength;
    if (file.size() - at < 4)
        return refusedAs("cut short before the ROM's name");
    const std::uint32_t nameLength = readLe32(file, at);
    at += 4;
    if (nameLength > kLongestName || nameLength > file.size() - at)
        return refusedAs("whose ROM name's length (" + std::to_string(nameLength) + ") is damaged");
    at += nameLength;

    if (file.size() - at < 9)
        return refusedAs("cut short before its body");
    if (file[at] != kCompressed)
        return refusedAs("whose body is not compressed (flag " + std::to_string(file[at]) +
                         "), which Mesen 2 never writes to a file");
    const std::size_t headLength = at + 1;
    const std::uint32_t bodySize = readLe32(file, headLength);
    const std::uint32_t bodyLength = readLe32(file, headLength + 4);
    const std::size_t bodyAt = headLength + 8;
    if (bodySize > limit)
        return refusedAs("whose body would inflate to " + std::to_string(bodySize) + " bytes, more than the " +
                         mebibytes(limit) + " any save state needs");
    if (bodyLength > file.size() - bodyAt)
        return refusedAs("whose body runs past the end of the file");
    if (bodyLength < file.size() - bodyAt)
        return refusedAs("with more after its body");
    std::optional<std::vector<std::uint8_t>> body = inflateZlib(file.subspan(bodyAt, bodyLength), bodySize);
    if (!body)
        return refusedAs("whose body is damaged or not of its stated size");

    BodyWalk walk = walkBody(*body);
    if (!walk.refusal.empty())
        return refusedAs(std::move(walk.refusal));
    Mesen2Decoded decoded;
    decoded.head.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headLength));
    decoded.body = std::move(*body);
    decoded.memoryOffset = static_cast<std::int64_t>(*walk.memory);
    return decoded;
}

std::vector<std::uint8_t> encodeMesen2State(std::span<const std::uint8_t> head, std::span<const std::uint8_t> body)
{
    const std::vector<std::uint8_t> stream = deflateZlib(body);
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.reserve(head.size() + 8 + stream.size());
    appendLe32(out, static_cast<std::uint32_t>(body.size()));
    appendLe32(out, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

} // namespace quelmar::formats
