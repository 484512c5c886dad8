// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_folder.h"

#include "state/os/failure_words.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelmar {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

constexpr std::chrono::milliseconds kLockRetry{20};

// One name still to be looked up, and whether it is one of the store's own
// folders (which are held to the stricter rule).
struct Step {
    std::string name;
    bool inStore = false;
};

std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ownerText(uid_t uid)
{
    std::array<char, 1024> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return "the user " + std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "the user with uid " + std::to_string(uid);
}

// Why a folder may not be used, or nothing. `inStore`: one of the store's own.
std::string unsafeFolderReason(const struct stat& info, const std::string& path, bool inStore)
{
    const uid_t me = ::geteuid();
    const bool ownerAllowed = info.st_uid == me || (!inStore && info.st_uid == 0);
    if (!ownerAllowed) {
        return path + " belongs to " + ownerText(info.st_uid) +
               ", who could plant or change backups in it; backups are kept only in folders of your own";
    }
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A sticky folder lets others add names, but not rename or remove the
    // user's: a folder of the user's own below it cannot be swapped. The
    // store's own folders must not let anybody else add a name at all.
    if (othersWrite && (inStore || (info.st_mode & S_ISVTX) == 0)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return path + " can be written by " +
               ((info.st_mode & S_IWOTH) ? std::string("other users") : std::string("its group")) + " (mode " + mode +
               "), who could plant or change backups in it; \"chmod go-w " + path + "\" makes it private";
    }
    return {};
}

// Opens a folder below `parentFd` without following a link. A folder on the
// way may let the user pass without letting them read it (a home folder of
// mode 0711), so it is opened as a place only (O_PATH): enough to check it
// and to look up the next name. -1 with errno set.
int openFolderAt(int parentFd, const std::string& name)
{
    int fd = -1;
    do {
        fd = ::openat(parentFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A descriptor of a folder that can be read and synced, from one that only
// names its place. -1 with errno set.
int readableFolder(int placeFd)
{
    int fd = -1;
    do {
        fd = ::openat(placeFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folders opened so far, "/" first; each one checked.
class Walk {
public:
    ~Walk()
    {
        for (const auto& [fd, path] : m_open)
            ::close(fd);
    }

    // Opens and checks "/": answers the problem, or empty.
    std::string start()
    {
        const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return systemMessage(errno);
        m_open.emplace_back(fd, "/");
        return check(fd, "/", false);
    }

    void backToTop()
    {
        while (m_open.size() > 1)
            pop();
    }

    void pop()
    {
        if (m_open.size() <= 1)
            return; // ".." of "/" is "/"
        ::close(m_open.back().first);
        m_open.pop_back();
    }

    [[nodiscard]] int topFd() const { return m_open.back().first; }
    [[nodiscard]] const std::string& topPath() const { return m_open.back().second; }

    // Takes an opened folder: checked, then the new top. The problem, or empty.
    std::string push(int fd, const std::string& name, bool inStore)
    {
        const std::string path = joined(topPath(), name);
        m_open.emplace_back(fd, path);
        return check(fd, path, inStore);
    }

    // Hands over the top folder, readable, under the name given; the
    // problem goes to `problem` when it cannot be read.
    StoreFolder release(std::string path, std::string& problem)
    {
        const int fd = readableFolder(topFd());
        if (fd < 0) {
            problem = systemMessage(errno);
            return {};
        }
        return {fd, std::move(path)};
    }

private:
    static std::string check(int fd, const std::string& path, bool inStore)
    {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return systemMessage(errno);
        return unsafeFolderReason(info, path, inStore);
    }

    std::vector<std::pair<int, std::string>> m_open;
};

} // namespace

StoreFolder::~StoreFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

StoreFolder::StoreFolder(StoreFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

StoreFolder& StoreFolder::operator=(StoreFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FolderOpening openStoreFolder(const std::string& storeRoot, const std::string& below, FolderCreation creation,
                              BackupDisk& disk)
{
    FolderOpening opening;
    if (storeRoot.empty() || storeRoot.front() != '/') {
        opening.problem = "the backups folder " + storeRoot + " is not an absolute path";
        return opening;
    }
    std::deque<Step> steps;
    const std::vector<std::string> rootParts = components(storeRoot);
    for (std::size_t i = 0; i < rootParts.size(); ++i)
        steps.push_back({rootParts[i], i + 1 == rootParts.size()});
    for (const std::string& part : components(below))
        steps.push_back({part, true});

    Walk walk;
    if (std::string problem = walk.start(); !problem.empty()) {
        opening.problem = std::move(problem);
        return opening;
    }
    int linksFollowed = 0;
    while (!steps.empty()) {
        const Step step = steps.front();
        steps.pop_front();
        if (step.name == ".")
            continue;
        if (step.name == "..") {
            if (step.inStore) {
                opening.problem = "the backups folder's path leaves it through \"..\"";
                return opening;
            }
            walk.pop();
            continue;
        }
        const int fd = openFolderAt(walk.topFd(), step.name);
        if (fd >= 0) {
            if (std::string problem = walk.push(fd, step.name, step.inStore); !problem.empty()) {
                opening.problem = std::move(problem);
                return opening;
            }
            continue;
        }
        const int error = errno;
        const std::string path = joined(walk.topPath(), step.name);
        if (error == ENOENT && creation == FolderCreation::AsNeeded) {
            const int made = disk.makeFolder(walk.topFd(), step.name);
            if (made != 0 && made != EEXIST) {
                opening.problem = systemMessage(made);
                return opening;
            }
            if (made == 0) {
                // The new folder's name must reach the disk before anything
                // is kept in it, or a power cut can take it and all it holds.
                const int parent = readableFolder(walk.topFd());
                const int synced = parent < 0 ? errno : syncStoreFolder(disk, parent);
                if (parent >= 0)
                    ::close(parent);
                if (synced != 0) {
                    opening.problem = systemMessage(synced);
                    return opening;
                }
            }
            steps.push_front(step); // opened and checked like any other
            continue;
        }
        if (error == ENOENT) {
            opening.missing = true;
            return opening;
        }
        struct stat info {};
        const bool isLink = (error == ELOOP || error == ENOTDIR) &&
                            ::fstatat(walk.topFd(), step.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISLNK(info.st_mode);
        if (!isLink) {
            opening.problem = systemMessage(error);
            return opening;
        }
        if (step.inStore) {
            opening.problem = path + " is a symbolic link; the backups folder and the folders in it are used "
                                     "only when they are real folders of your own";
            return opening;
        }
        if (++linksFollowed > kMostLinks) {
            opening.problem = systemMessage(ELOOP);
            return opening;
        }
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlinkat(walk.topFd(), step.name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            opening.problem = length < 0 ? systemMessage(errno) : path + " changed while it was read";
            return opening;
        }
        const std::string link(target.data(), static_cast<std::size_t>(length));
        // The link lies in a folder already checked, so only the user or root
        // made it; where it leads is checked like any other folder.
        if (!link.empty() && link.front() == '/')
            walk.backToTop();
        const std::vector<std::string> parts = components(link);
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            steps.push_front({*part, false});
    }
    // Named as configured, not as the links on the way resolved, so that a
    // backup's path reads the same as the store's folder.
    opening.folder = walk.release(below.empty() ? storeRoot : storeRoot + "/" + below, opening.problem);
    return opening;
}

int openStoreFile(const StoreFolder& folder, const std::string& name, std::string& problem)
{
    int fd = -1;
    do {
        fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    const std::string path = joined(folder.path(), name);
    if (fd < 0) {
        problem = errno == ELOOP ? path + " is a symbolic link, not a backup" : systemMessage(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = systemMessage(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = path + " is not a regular file";
    } else if (info.st_uid != ::geteuid()) {
        problem = path + " belongs to " + ownerText(info.st_uid) + ", not to you";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

int syncStoreFolder(BackupDisk& disk, int folderFd)
{
    const int error = disk.sync(folderFd);
    return error == EINVAL || error == ENOTSUP ? 0 : error;
}

FolderLock::FolderLock(const StoreFolder& folder, std::chrono::milliseconds wait) : m_fd(folder.fd())
{
    // On the folder's own descriptor: closing it lets go of the lock too,
    // and a second open of the folder in this program waits like any other.
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_acquired = m_held = true;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_acquired = true; // the file system keeps no locks
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUp)
            return;
        std::this_thread::sleep_for(kLockRetry);
    }
}

FolderLock::~FolderLock()
{
    if (m_held)
        ::flock(m_fd, LOCK_UN);
}

} // namespace quelmar
