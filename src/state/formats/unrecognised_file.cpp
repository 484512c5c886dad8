// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unrecognised_file.h"

#include "load_state.h"
#include "zsnes_state.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace quelmar::formats {

namespace {

struct Signature {
    std::string_view bytes;
    std::string_view what;
};

// Every signature the decoder recognises. A file that begins with one of
// them but for a bit or two was most likely damaged on its way (a bad
// sector, a broken copy) and is named as what it was.
constexpr Signature kSignatures[] = {
    {"\x1F\x8B", "a gzip file"},
    {"#RZIPv", "a compressed RetroArch state"},
    {"RASTATE", "a RetroArch state"},
    {"MDFNSVST", "a mednafen state"},
    {"#!s9xsnp:", "a Snes9x state"},
    {"BST1", "a bsnes state"},
    {"ZSNES Save State File V143\x1A\x8F", "a ZSNES state"},
    {"ZSNES Save State File V0.6\x1A\x3C", "a ZSNES state"},
};

// The length of the snes9x2005 core's data in its x86-64 build, which
// RetroArch on a desktop writes (bare in older versions, inside its own
// container in newer ones).
constexpr std::size_t kSnes9x2005Length = 562192;

// How many bits differ between the file's first bytes and the signature.
int bitsApart(std::span<const std::uint8_t> bytes, std::string_view signature)
{
    int bits = 0;
    for (std::size_t i = 0; i < signature.size(); ++i)
        bits += std::popcount(static_cast<unsigned>(bytes[i] ^ static_cast<std::uint8_t>(signature[i])));
    return bits;
}

// A damaged signature is told apart from a chance resemblance by how few of
// its bits differ: one in a short signature, one in four bytes of a long one.
std::optional<std::string_view> damagedSignature(std::span<const std::uint8_t> bytes)
{
    for (const Signature& signature : kSignatures) {
        if (bytes.size() < signature.bytes.size())
            continue;
        const int allowed = std::max<int>(1, static_cast<int>(signature.bytes.size()) / 4);
        const int apart = bitsApart(bytes, signature.bytes);
        if (apart > 0 && apart <= allowed)
            return signature.what;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> snes9x2005Refusal(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kSnes9x2005Length)
        return std::nullopt;
    return "a snes9x2005 state, whose layout depends on the build that wrote it, so this editor cannot edit it";
}

std::string unrecognisedRefusal(std::span<const std::uint8_t> bytes)
{
    // Too short even for a signature: the reason every reader has always given.
    if (bytes.size() < kZsnesHeaderLength)
        return tooShortForAStateReason(static_cast<std::int64_t>(bytes.size()));
    if (std::optional<std::string_view> what = damagedSignature(bytes))
        return "the file starts like " + std::string(*what) + " but is damaged (its signature is wrong)";
    if (std::optional<std::string> refusal = snes9x2005Refusal(bytes))
        return std::move(*refusal);
    return "no save-state signature this editor knows (a ZSNES state begins with its 28-byte header, which this "
           "file lacks)";
}

} // namespace quelmar::formats
