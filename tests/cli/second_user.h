// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another user of the same machine, for the tests of what one user can do to
// another's backups. Only root can make one (CI runs the tests as root);
// anyone else gets a reason to skip.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace quelmar::test {

/// A system account made for the test (useradd) and removed with it (userdel),
/// with a group of its own.
class SecondUser {
public:
    SecondUser();
    ~SecondUser();
    SecondUser(const SecondUser&) = delete;
    SecondUser& operator=(const SecondUser&) = delete;

    /// Why there is no second user (not root, no useradd); empty when there is one.
    [[nodiscard]] const std::string& skipReason() const { return m_skipReason; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] uid_t uid() const { return m_uid; }
    [[nodiscard]] gid_t gid() const { return m_gid; }

    /// Runs `action` as this user in a child process; whether it returned true.
    [[nodiscard]] bool run(const std::function<bool()>& action) const;

private:
    std::string m_name;
    std::string m_skipReason;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_made = false;
};

} // namespace quelmar::test
