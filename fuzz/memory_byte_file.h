// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save state held in memory, whose reads and writes can be told to fail, so
// that a fuzzer can check what a load or a save leaves behind when the disk
// refuses part of the work.
#pragma once

#include "state/os/byte_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace quelmar::fuzz {

class MemoryByteFile final : public ByteFile {
public:
    static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

    explicit MemoryByteFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    /// Makes every read fail.
    void failReads() { m_failReads = true; }
    /// Makes the write with this 0-based number fail, after landing its first
    /// `landed` bytes, and, if `stuck`, every write after it as well.
    void failWrite(std::size_t number, std::size_t landed, bool stuck)
    {
        m_failingWrite = number;
        m_landedBytes = landed;
        m_stuck = stuck;
    }

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    [[nodiscard]] std::size_t writeCount() const { return m_writes; }

    [[nodiscard]] std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }

    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override
    {
        if (m_failReads) {
            m_error = "input/output error";
            return false;
        }
        if (offset < 0 || offset > size() || static_cast<std::size_t>(size() - offset) < out.size()) {
            m_error = "the file ended early";
            return false;
        }
        std::copy_n(m_bytes.begin() + offset, out.size(), out.begin());
        return true;
    }

    // Like pwrite, a write past the end makes the file longer.
    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override
    {
        const std::size_t number = m_writes++;
        if (offset < 0) {
            m_error = "invalid argument";
            return false;
        }
        const bool fails = number == m_failingWrite || (m_stuck && m_failingWrite != kNever && number > m_failingWrite);
        const std::size_t landing = fails ? std::min(m_landedBytes, bytes.size()) : bytes.size();
        const auto start = static_cast<std::size_t>(offset);
        if (start + landing > m_bytes.size())
            m_bytes.resize(start + landing);
        std::copy_n(bytes.begin(), landing, m_bytes.begin() + offset);
        if (fails) {
            m_error = "no space left on device";
            return false;
        }
        return true;
    }

    [[nodiscard]] std::string lastError() const override { return m_error; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_failReads = false;
    std::size_t m_failingWrite = kNever;
    std::size_t m_landedBytes = 0;
    bool m_stuck = false;
    std::size_t m_writes = 0;
    std::string m_error;
};

} // namespace quelmar::fuzz
