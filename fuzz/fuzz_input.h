// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Splits a fuzzer's input into the small decisions and texts a target needs.
// Running out of input is not an error: every read then yields zero or empty,
// so any input, down to none at all, is a valid case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quelmar::fuzz {

class FuzzInput {
public:
    explicit FuzzInput(std::span<const std::uint8_t> data) : m_data(data) {}

    [[nodiscard]] bool empty() const { return m_data.empty(); }

    /// The next byte, or 0 when the input is used up.
    std::uint8_t byte()
    {
        if (m_data.empty())
            return 0;
        const std::uint8_t value = m_data.front();
        m_data = m_data.subspan(1);
        return value;
    }

    /// The lowest bit of the next byte.
    bool flag() { return (byte() & 1) != 0; }

    /// A text of up to 255 bytes, its length taken from the byte before it.
    std::string text()
    {
        const std::size_t length = std::min<std::size_t>(byte(), m_data.size());
        std::string result(reinterpret_cast<const char*>(m_data.data()), length);
        m_data = m_data.subspan(length);
        return result;
    }

    /// Everything not read yet.
    std::span<const std::uint8_t> rest()
    {
        const std::span<const std::uint8_t> all = m_data;
        m_data = {};
        return all;
    }

private:
    std::span<const std::uint8_t> m_data;
};

} // namespace quelmar::fuzz
