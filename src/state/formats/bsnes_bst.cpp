// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bsnes_bst.h"

#include "bsnes115_blob.h"
#include "bsnes_rle.h"
#include "byte_order.h"

namespace quelmar::formats {

namespace {

constexpr std::uint32_t kSignature = 0x5A220000;

BstDecoded refusedBst(std::string why)
{
    return {std::nullopt, "a bsnes state (.bst) " + std::move(why)};
}

} // namespace

bool isBst(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4 && readLe32(bytes, 0) == kSignature;
}

BstDecoded decodeBst(std::span<const std::uint8_t> bytes, std::size_t limit)
{
    if (!isBst(bytes))
        return {std::nullopt, "no bsnes state: it does not begin with a .bst's signature"};
    if (bytes.size() < kBstHeaderLength)
        return refusedBst("cut short inside its header");
    const std::uint64_t stateLength = readLe32(bytes, 4);
    const std::uint64_t previewLength = readLe32(bytes, 8);
    const std::uint64_t held = bytes.size() - kBstHeaderLength;
    if (stateLength + previewLength != held) {
        return refusedBst("whose header gives its state and preview as " + std::to_string(stateLength) + " and " +
                          std::to_string(previewLength) + " bytes, but " + std::to_string(held) + " follow it");
    }
    const std::span<const std::uint8_t> coded = bytes.subspan(kBstHeaderLength, static_cast<std::size_t>(stateLength));
    RleDecoded decoded = decodeBsnesRle(coded, limit);
    if (!decoded.ok())
        return refusedBst("in which " + decoded.refusal);
    Located located = locateInBsnes115Blob(decoded.data, "");
    if (!located.ok())
        return {std::nullopt, "a bsnes state (.bst) that holds " + located.refusal};
    BstState state;
    state.blob = std::move(decoded.data);
    const std::span<const std::uint8_t> preview = bytes.subspan(kBstHeaderLength + coded.size());
    state.preview.assign(preview.begin(), preview.end());
    state.located = std::move(located);
    return {std::move(state), {}};
}

std::vector<std::uint8_t> encodeBst(std::span<const std::uint8_t> blob, std::span<const std::uint8_t> preview)
{
    const std::vector<std::uint8_t> coded = encodeBsnesRle(blob);
    std::vector<std::uint8_t> out;
    out.reserve(kBstHeaderLength + coded.size() + preview.size());
    appendLe32(out, kSignature);
    appendLe32(out, static_cast<std::uint32_t>(coded.size()));
    appendLe32(out, static_cast<std::uint32_t>(preview.size()));
    out.insert(out.end(), coded.begin(), coded.end());
    out.insert(out.end(), preview.begin(), preview.end());
    return out;
}

} // namespace quelmar::formats
