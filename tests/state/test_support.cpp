// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace quelmar::test {

SaveRequest everything(const std::string& number)
{
    SaveRequest request;
    for (const Field* field : loadOrder())
        request.edits.push_back({field, field->kind == FieldKind::SpellCode ? number + "-" : number, std::nullopt});
    request.maxExperience = {true, true};
    request.killEnemy = {true, true, true};
    request.fillItemStorage = true;
    return request;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmar-state-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::system_category(), "mkdtemp");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::path(std::string_view name) const
{
    return (m_path / name).string();
}

FileWatch::FileWatch(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::system_category(), "inotify_init1");
    const std::uint32_t mask = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY | IN_ATTRIB;
    if (::inotify_add_watch(m_fd, path.c_str(), mask) < 0) {
        const int error = errno;
        ::close(m_fd);
        throw std::system_error(error, std::system_category(), "inotify_add_watch " + path);
    }
}

FileWatch::~FileWatch()
{
    ::close(m_fd);
}

FileWatch::Counts FileWatch::take()
{
    // The kernel queues these events before the system call that caused them
    // returns, so everything the code under test did is already here.
    Counts counts;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            counts.opens += (event->mask & IN_OPEN) ? 1 : 0;
            counts.closedAfterWriteOpen += (event->mask & IN_CLOSE_WRITE) ? 1 : 0;
            counts.closedReadOnly += (event->mask & IN_CLOSE_NOWRITE) ? 1 : 0;
            counts.modifications += (event->mask & IN_MODIFY) ? 1 : 0;
            counts.attributeChanges += (event->mask & IN_ATTRIB) ? 1 : 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return counts;
}

bool MemoryFile::readAt(std::int64_t offset, std::span<std::uint8_t> out)
{
    m_reads.push_back({offset, out.size()});
    if (static_cast<int>(m_reads.size()) == m_failingRead) {
        m_error = "injected read failure";
        return false;
    }
    if (offset < 0 || offset + static_cast<std::int64_t>(out.size()) > size()) {
        m_error = "the file ended early";
        return false;
    }
    std::copy_n(m_bytes.begin() + offset, out.size(), out.begin());
    return true;
}

bool MemoryFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    ++m_writeCount;
    // A write never grows the file here: the code under test must not rely on it.
    if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > size()) {
        m_error = "write beyond the end of the file";
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + offset);
    return true;
}

bool FailingWrites::readAt(std::int64_t offset, std::span<std::uint8_t> out)
{
    if (m_inner.readAt(offset, out))
        return true;
    m_error = m_inner.lastError();
    return false;
}

bool FailingWrites::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    ++m_writeCount;
    m_writes.push_back({offset, {bytes.begin(), bytes.end()}});
    if (m_plan.beforeWrite)
        m_plan.beforeWrite(m_writeCount);
    const int afterFailure = m_writeCount - m_plan.failingWrite;
    const bool fails = m_plan.failingWrite > 0 &&
                       (afterFailure == 0 || (m_plan.laterWritesFail && afterFailure > 0) ||
                        (m_plan.failingRestore > 0 && afterFailure == m_plan.failingRestore));
    if (!fails) {
        if (m_inner.writeAt(offset, bytes))
            return true;
        m_error = m_inner.lastError();
        return false;
    }
    if (m_writeCount == m_plan.failingWrite && m_plan.landsInPart)
        (void)m_inner.writeAt(offset, bytes.first((bytes.size() + 1) / 2));
    m_error = std::string(kReason);
    return false;
}

LockOutcome FailingWrites::lock(LockKind kind, std::chrono::milliseconds wait)
{
    const LockOutcome outcome = m_inner.lock(kind, wait);
    m_error = m_inner.lastError();
    return outcome;
}

bool FailingWrites::sync()
{
    ++m_syncCount;
    m_writesBeforeLastSync = m_writeCount;
    if (m_plan.beforeSync)
        m_plan.beforeSync();
    if (m_plan.syncFails) {
        m_error = std::string(kSyncReason);
        return false;
    }
    if (m_inner.sync())
        return true;
    m_error = m_inner.lastError();
    return false;
}

bool FailingWrites::close()
{
    // The file is closed either way, as the system closes a descriptor even
    // when it reports a late write error.
    const bool closed = m_inner.close();
    if (m_plan.closeFails) {
        m_error = std::string(kCloseReason);
        return false;
    }
    if (!closed)
        m_error = m_inner.lastError();
    return closed;
}

const Field& field(std::string_view name)
{
    const Field* found = findFieldByName(name);
    if (!found)
        throw std::logic_error("no field named " + std::string(name));
    return *found;
}

FieldEdit edit(std::string_view name, std::string text)
{
    return {&field(name), std::move(text), std::nullopt};
}

std::vector<std::uint8_t> withBytesAt(std::vector<std::uint8_t> bytes, int position,
                                      std::initializer_list<std::uint8_t> values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + (position - 1));
    return bytes;
}

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += digits;
    }
    return text;
}

std::vector<int> differingPositions(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                    std::size_t limit)
{
    std::vector<int> positions;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()) && positions.size() < limit; ++i) {
        if (a[i] != b[i])
            positions.push_back(static_cast<int>(i + 1));
    }
    return positions;
}

} // namespace quelmar::test
