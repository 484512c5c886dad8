// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsnes_rle.h"

#include "byte_order.h"

#include <algorithm>

namespace quelmar::formats {

namespace {

constexpr std::size_t kLengthBytes = 8;
constexpr std::size_t kShortestRun = 4;  // a repeat shorter than this is cheaper written out
constexpr std::size_t kLongestRun = 131; // 127 + kShortestRun
constexpr std::size_t kLongestLiteral = 128;
constexpr std::uint8_t kRunFlag = 0x80;

RleDecoded refusedRle(std::string why)
{
    return {{}, std::move(why)};
}

} // namespace

RleDecoded decodeBsnesRle(std::span<const std::uint8_t> coded, std::size_t limit)
{
    if (coded.size() < kLengthBytes)
        return refusedRle("the coded data is cut short inside its length");
    const std::uint64_t length = readLe64(coded, 0);
    if (length > limit) {
        return refusedRle("the coded data gives its length as " + std::to_string(length) + " bytes, more than any " +
                          "save state (" + std::to_string(limit) + ")");
    }
    RleDecoded result;
    result.data.reserve(static_cast<std::size_t>(length));
    std::size_t at = kLengthBytes;
    while (result.data.size() < length) {
        if (at >= coded.size())
            return refusedRle("the coded data ends before the data it gives the length of");
        const std::uint8_t control = coded[at++];
        const bool run = control >= kRunFlag;
        const std::size_t count = run ? (control & 0x7F) + kShortestRun : std::size_t{control} + 1;
        if (count > length - result.data.size())
            return refusedRle("the coded data holds a run that reaches past the length it gives");
        if (run) {
            if (at >= coded.size())
                return refusedRle("the coded data ends inside a run");
            result.data.insert(result.data.end(), count, coded[at++]);
        } else {
            if (count > coded.size() - at)
                return refusedRle("the coded data ends inside a run");
            result.data.insert(result.data.end(), coded.begin() + static_cast<std::ptrdiff_t>(at),
                               coded.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        }
    }
    if (at != coded.size()) {
        return refusedRle("the coded data has " + std::to_string(coded.size() - at) +
                          " bytes left over after the data it gives the length of");
    }
    return result;
}

std::vector<std::uint8_t> encodeBsnesRle(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out;
    out.reserve(kLengthBytes + data.size() + data.size() / kLongestLiteral + 1);
    appendLe64(out, data.size());
    // The same greedy walk as bsnes's: bytes gather in a literal until a
    // repeat of at least kShortestRun starts, a literal is cut at 128 bytes
    // and a run at kLongestRun. Any other choice decodes the same but would
    // not give a state bsnes wrote back byte for byte.
    std::size_t base = 0; // the first byte not yet written
    std::size_t skip = 0; // how many bytes from base wait in the literal
    const auto flush = [&] {
        out.push_back(static_cast<std::uint8_t>(skip - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(base),
                   data.begin() + static_cast<std::ptrdiff_t>(base + skip));
        base += skip;
        skip = 0;
    };
    while (base + skip < data.size()) {
        const std::size_t start = base + skip;
        std::size_t same = 1;
        while (start + same < data.size() && same < kLongestRun && data[start + same] == data[start])
            ++same;
        if (same < kShortestRun) {
            if (++skip == kLongestLiteral)
                flush();
        } else {
            if (skip > 0)
                flush();
            out.push_back(static_cast<std::uint8_t>(kRunFlag | (same - kShortestRun)));
            out.push_back(data[base]);
            base += same;
        }
    }
    if (skip > 0)
        flush();
    return out;
}

} // namespace quelmar::formats
