// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A private X server for driving the real editor: an Xvfb of its own on a
// free display, the programs started on it, and xdotool acting as the user.
//
// Nothing here touches the developer's own display: every program started
// through the session sees only the session's DISPLAY, a minimal environment
// and configuration folders inside the session's work folder, so a run
// leaves no settings behind. Every process the session starts is stopped
// when the session ends, and dies with the test if the test itself is killed.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

/// How long one step may take before it counts as hung. Generous, so that a
/// loaded machine or a sanitizer build is slow without failing.
inline constexpr std::chrono::milliseconds kStepBound{15000};

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// The programs a session needs that are not on PATH, e.g. "Xvfb, xdotool".
    [[nodiscard]] static QStringList missingTools(const QStringList& extra = {});

    /// Starts Xvfb on a free display; `workFolder` takes the clients'
    /// configuration and runtime folders. False, with errorString(), when the
    /// server did not come up.
    bool start(const QString& workFolder);

    /// The display name, ":N"; empty before start().
    [[nodiscard]] QString display() const { return m_display; }

    /// Why the last step failed.
    [[nodiscard]] QString errorString() const { return m_error; }

    /// Starts `program` as a client of this server, in `workingFolder`. The
    /// session owns the process and stops it when it ends.
    QProcess* launch(const QString& program, const QStringList& arguments, const QString& workingFolder);

    /// Runs a short command-line client (xdotool, import, convert) against
    /// this server and returns its standard output, or nullopt when it failed
    /// or did not finish within the bound.
    std::optional<QString> run(const QString& program, const QStringList& arguments,
                               std::chrono::milliseconds bound = kStepBound);

    /// Waits until a visible window whose title matches `titlePattern` (a
    /// regular expression) is on screen; its window id.
    std::optional<QString> waitForWindow(const QString& titlePattern);

    /// The window's title.
    std::optional<QString> windowTitle(const QString& window);

    /// Where the window lies on the screen. With no window manager running
    /// this is the client area itself: there is no frame.
    std::optional<QRect> windowGeometry(const QString& window);

    /// Moves the pointer to `point` inside the window and clicks the left button.
    bool click(const QString& window, QPoint point);

    /// Gives the window the keyboard focus.
    bool focus(const QString& window);

    /// Presses keys one after the other: "ctrl+o", "alt+f", "Return".
    bool keys(const QStringList& keys);

    /// Types text as keystrokes.
    bool type(const QString& text);

    /// Moves the pointer to a point of the screen, e.g. out of the way of
    /// hover effects before a screenshot.
    bool movePointer(QPoint screenPoint);

private:
    [[nodiscard]] QProcessEnvironment clientEnvironment() const;
    std::unique_ptr<QProcess> newProcess() const;
    void stop(QProcess& process);

    std::unique_ptr<QProcess> m_server;
    std::vector<std::unique_ptr<QProcess>> m_clients;
    QString m_display;
    QString m_workFolder;
    QString m_error;
};
