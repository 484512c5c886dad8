// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers shared by the core's tests: scratch folders, a watch on what the
// system sees happen to a file, and files that fail on purpose.
#pragma once

#include "state/os/byte_file.h"
#include "state/game/field_map.h"
#include "state/transaction/save_state.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {
namespace {

/// Lets GoogleTest name a failing table row instead of dumping its bytes.
/// Every test file keeps its rows in this same unnamed namespace, where
/// GoogleTest's lookup finds this overload.
template <typename Row>
    requires requires(const Row& row) { std::string_view(row.name); }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace
} // namespace quelmar

namespace quelmar::test {

/// A save of every typed field set to `number` (spell slots as "number-")
/// and every constant asked for: a save of both regions.
[[nodiscard]] SaveRequest everything(const std::string& number);

/// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The full path of `name` inside the folder.
    [[nodiscard]] std::string path(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

/// Counts what the kernel reports about one path. Opening read-only and
/// opening for writing end in different close events, which is how the tests
/// tell that a load never opened the file for writing.
class FileWatch {
public:
    struct Counts {
        int opens = 0;
        int closedAfterWriteOpen = 0; ///< closes of a descriptor opened for writing
        int closedReadOnly = 0;
        int modifications = 0;
        int attributeChanges = 0;
    };

    explicit FileWatch(const std::string& path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    /// Everything reported since the watch began or the last call.
    [[nodiscard]] Counts take();

private:
    int m_fd = -1;
};

/// A file held in memory, with a log of its reads and a read that can fail.
class MemoryFile final : public ByteFile {
public:
    struct Read {
        std::int64_t offset = 0;
        std::size_t size = 0;
    };

    explicit MemoryFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override;
    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override;
    std::string lastError() const override { return m_error; }

    /// Makes the n-th read (1-based) fail; 0 lets every read succeed.
    void failRead(int n) { m_failingRead = n; }

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    [[nodiscard]] const std::vector<Read>& reads() const { return m_reads; }
    [[nodiscard]] int writeCount() const { return m_writeCount; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<Read> m_reads;
    int m_failingRead = 0;
    int m_writeCount = 0;
    std::string m_error;
};

/// Passes every call to another file, except that the n-th write fails. The
/// failing write can land in part first, as a write to a full disk may; and
/// every later write, or just one of them, can fail too, so that putting the
/// old bytes back fails. The sync and the close can fail, and a hook can run
/// inside any write or the sync, before it reaches the file (to raise a
/// signal or start another save right in the middle of this one).
class FailingWrites final : public ByteFile {
public:
    struct Plan {
        int failingWrite = 0;        ///< 1-based; 0 never fails
        bool landsInPart = false;    ///< the failing write stores its first half
        bool laterWritesFail = false;
        int failingRestore = 0;      ///< 1-based among the writes after the failing one; 0 none
        bool syncFails = false;
        /// Called with the write's 1-based number before each write.
        std::function<void(int)> beforeWrite{};
        bool closeFails = false;
        /// Called before each sync reaches the file.
        std::function<void()> beforeSync{};
    };

    static constexpr std::string_view kReason = "injected write failure";
    static constexpr std::string_view kSyncReason = "injected sync failure";
    static constexpr std::string_view kCloseReason = "injected close failure";

    FailingWrites(ByteFile& inner, Plan plan) : m_inner(inner), m_plan(std::move(plan)) {}

    std::int64_t size() const override { return m_inner.size(); }
    bool readAt(std::int64_t offset, std::span<std::uint8_t> out) override;
    bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) override;
    std::string lastError() const override { return m_error; }
    LockOutcome lock(LockKind kind, std::chrono::milliseconds wait) override;
    std::optional<FileIdentity> identity() override { return m_inner.identity(); }
    bool sync() override;
    bool close() override;

    [[nodiscard]] int writeCount() const { return m_writeCount; }
    [[nodiscard]] int syncCount() const { return m_syncCount; }
    /// How many writes, failed ones too, came before the last sync: equal to
    /// writeCount() when every write was followed by a sync.
    [[nodiscard]] int writesBeforeLastSync() const { return m_writesBeforeLastSync; }
    /// The spans written, in order, failed ones too.
    [[nodiscard]] const std::vector<ByteSpan>& writes() const { return m_writes; }

private:
    ByteFile& m_inner;
    Plan m_plan;
    int m_writeCount = 0;
    int m_syncCount = 0;
    int m_writesBeforeLastSync = 0;
    std::vector<ByteSpan> m_writes;
    std::string m_error;
};

/// The field with this script name; throws when there is none.
[[nodiscard]] const Field& field(std::string_view name);

/// An edit of the named field.
[[nodiscard]] FieldEdit edit(std::string_view name, std::string text);

/// `bytes` with `values` put at a 1-based position.
[[nodiscard]] std::vector<std::uint8_t> withBytesAt(std::vector<std::uint8_t> bytes, int position,
                                                     std::initializer_list<std::uint8_t> values);

/// Readable form of some bytes, "40 E2 01 00", for failure messages.
[[nodiscard]] std::string hex(std::span<const std::uint8_t> bytes);

/// The 1-based positions where two equally long byte lists differ, at most `limit` of them.
[[nodiscard]] std::vector<int> differingPositions(const std::vector<std::uint8_t>& a,
                                                  const std::vector<std::uint8_t>& b, std::size_t limit = 10);

} // namespace quelmar::test
