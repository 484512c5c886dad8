// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Byte-positioned access to a file that already exists.
//
// Loading and saving go through this small interface rather than straight to
// the system so that tests can make the n-th write, the sync or the lock fail
// and check what a save leaves behind. Nothing here ever creates, truncates
// or renames a file: a save state is edited in place, so hard links, symbolic
// links, ownership and permissions stay as the user had them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct stat;

namespace quelmar {

enum class LockKind : std::uint8_t {
    Shared,    ///< for one read: other readers may hold it too
    Exclusive, ///< for a save: nobody else reads or writes meanwhile
};

enum class LockOutcome : std::uint8_t {
    Locked,
    InUse,  ///< another program held a lock for the whole wait
    Failed, ///< the system refused for another reason (see lastError)
    /// The file system keeps no locks of either kind (some network and FUSE
    /// ones): the caller goes ahead unlocked, and says so.
    NotSupported,
};

/// Which file an open descriptor reaches, and how long it is now.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    /// When its contents or attributes last changed (ctime, in nanoseconds):
    /// a rewrite in place that keeps the length still moves it.
    std::int64_t changed = 0;
};

/// How long a load or a save waits for another program's lock: long enough
/// for another save to finish, short enough that nobody wonders what hangs.
inline constexpr std::chrono::milliseconds kDefaultLockWait{3000};

class ByteFile {
public:
    virtual ~ByteFile() = default;

    /// The file's length in bytes, as last seen: at the open and again once
    /// a lock is held, since another program may have cut the file meanwhile.
    [[nodiscard]] virtual std::int64_t size() const = 0;
    /// Reads exactly out.size() bytes at a 0-based offset; false on failure or short read.
    virtual bool readAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
    /// Writes all bytes at a 0-based offset; false on failure.
    virtual bool writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
    /// The system's words for the last failure.
    [[nodiscard]] virtual std::string lastError() const = 0;

    /// Takes a lock on the whole file for as long as this file stays open,
    /// waiting up to `wait` for another holder to let go; then reads the
    /// length again. Files that live in memory have nobody to share with.
    virtual LockOutcome lock(LockKind kind, std::chrono::milliseconds wait)
    {
        (void)kind;
        (void)wait;
        return LockOutcome::Locked;
    }
    /// The file's device, inode and length as the system sees them now
    /// (fstat); nothing for files that live in memory, or when asking fails.
    [[nodiscard]] virtual std::optional<FileIdentity> identity() { return std::nullopt; }
    /// Forces the written bytes to the disk (fdatasync); false on failure.
    virtual bool sync() { return true; }
    /// Closes the file and reports what the system says about it; a late
    /// write error of a network file system only shows here. Closing twice is harmless.
    virtual bool close() { return true; }
    /// Whether `path`, its symbolic links followed, still names this open
    /// file. Emulators and compressed saves replace a file by renaming a new
    /// one over it, so a lock taken after a wait may hold a file that is no
    /// longer there. Files that live in memory are never replaced.
    [[nodiscard]] virtual bool isNamedBy(const std::string& path) const
    {
        (void)path;
        return true;
    }
    /// The absolute path, links resolved, that the system gives for this
    /// open file now: found through the descriptor, never by looking a name
    /// up again, so a name turned into a link to another file meanwhile
    /// cannot redirect it. Empty for files in memory, when the system cannot
    /// tell, or when the file has no name any more.
    [[nodiscard]] virtual std::string systemPath() const { return {}; }
};

enum class OpenMode : std::uint8_t { ReadOnly, ReadWrite };

struct OpenedFile {
    std::unique_ptr<ByteFile> file; ///< null when the open failed
    std::string error;              ///< the system's reason when it failed
};

/// Takes a lock on the whole of an open file, waiting up to `wait` for
/// another holder; the system's reason goes to `error` on failure. Two locks
/// are taken, so that every other program that locks at all sees them: an
/// open-file-description lock (fcntl) and a BSD lock (flock). A file system
/// that keeps neither answers NotSupported. ByteFile::lock uses this.
[[nodiscard]] LockOutcome lockDescriptor(int fd, LockKind kind, std::chrono::milliseconds wait, std::string& error);

/// Opens an existing regular file; never creates one.
[[nodiscard]] OpenedFile openByteFile(const std::string& path, OpenMode mode);

/// Opens the existing regular file `name` of the open folder `folderFd`
/// without following a symbolic link; never creates one.
[[nodiscard]] OpenedFile openByteFileIn(int folderFd, const std::string& name, OpenMode mode);

/// The same identity as FileIdentity holds, from a stat result.
[[nodiscard]] FileIdentity identityOf(const struct stat& info);

/// Whether two identities name the same file (device and inode).
[[nodiscard]] inline bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode;
}

/// Takes over a descriptor already opened (and checked) elsewhere, such as a
/// backup opened through its folder; it must name a regular file.
[[nodiscard]] OpenedFile adoptDescriptor(int fd);

} // namespace quelmar
