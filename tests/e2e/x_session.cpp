// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr std::chrono::milliseconds kStopBound{5000};

// Pauses xdotool leaves between keystrokes and typed characters. Qt reads
// the events in order anyway; the pause only keeps them from arriving in one
// burst, which some input paths (menus opening) take a moment to follow.
const QString kKeyDelayMs = QStringLiteral("60");
const QString kTypeDelayMs = QStringLiteral("20");

// What clients keep of our environment: enough to find programs and the
// user, and the sanitizers' settings, so that a sanitizer build of the
// editor reports the way the rest of the suite does.
const char* const kInheritedVariables[] = {"PATH",         "HOME",          "USER",         "LOGNAME", "TMPDIR",
                                           "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "LD_LIBRARY_PATH"};

QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(std::chrono::duration<double>(bound).count());
}

QString describe(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

} // namespace

XSession::~XSession()
{
    // Clients first, so that none of them sees its server vanish.
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it)
        stop(**it);
    if (m_server)
        stop(*m_server);
}

QStringList XSession::missingTools(const QStringList& extra)
{
    QStringList missing;
    for (const QString& tool : QStringList{QStringLiteral("Xvfb"), QStringLiteral("xdotool")} + extra) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing;
}

std::unique_ptr<QProcess> XSession::newProcess() const
{
    auto process = std::make_unique<QProcess>();
    // If the test is killed (a ctest timeout, a crash), its server and editor
    // must not outlive it: the kernel sends them SIGTERM, on which Xvfb also
    // removes its lock file and socket.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return process;
}

void XSession::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (process.waitForFinished(static_cast<int>(kStopBound.count())))
        return;
    process.kill();
    process.waitForFinished(static_cast<int>(kStopBound.count()));
}

bool XSession::start(const QString& workFolder)
{
    m_workFolder = workFolder;
    for (const char* folder : {"config", "cache", "data", "runtime"}) {
        if (!QDir(workFolder).mkpath(QLatin1String(folder))) {
            m_error = QStringLiteral("cannot create %1 in %2").arg(QLatin1String(folder), workFolder);
            return false;
        }
    }
    // Qt insists that the runtime folder is private to the user.
    QFile::setPermissions(workFolder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_server = newProcess();
    QProcessEnvironment serverEnvironment = QProcessEnvironment::systemEnvironment();
    serverEnvironment.remove(QStringLiteral("DISPLAY"));
    m_server->setProcessEnvironment(serverEnvironment);
    // -displayfd makes the server take the first free display number and
    // write it to the descriptor once it accepts connections; -noreset keeps
    // it from resetting between clients. A white screen sets the black About
    // window apart from it in screenshots.
    const QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-screen"),    QStringLiteral("0"),
                                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"),        QStringLiteral("-noreset"),
                                QStringLiteral("-wr")};
    m_server->start(QStringLiteral("Xvfb"), arguments);
    if (!m_server->waitForStarted(static_cast<int>(kStepBound.count()))) {
        m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server->errorString());
        return false;
    }
    const QDeadlineTimer deadline(kStepBound);
    while (!m_server->canReadLine()) {
        if (m_server->state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = QStringLiteral("Xvfb gave no display number within %1 s: %2")
                          .arg(seconds(kStepBound), QString::fromLocal8Bit(m_server->readAllStandardError()));
            return false;
        }
        m_server->waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    bool isNumber = false;
    const int number = m_server->readLine().trimmed().toInt(&isNumber);
    if (!isNumber) {
        m_error = QStringLiteral("Xvfb wrote no display number");
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

QProcessEnvironment XSession::clientEnvironment() const
{
    // Built up from nothing rather than trimmed from ours, so that no setting
    // of the developer's desktop (a platform theme, a scale factor, another
    // display) can change what the editor looks like or where it draws.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const char* name : kInheritedVariables) {
        const QString key = QLatin1String(name);
        if (system.contains(key))
            environment.insert(key, system.value(key));
    }
    // A sanitizer build of the editor on X11 loads libraries that the
    // offscreen tests never touch; their own leaks are no finding of ours.
    const QString suppressions = QStringLiteral("suppressions=" QUELMAR_LSAN_SUPPRESSIONS);
    const QString leakOptions = system.value(QStringLiteral("LSAN_OPTIONS"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       leakOptions.isEmpty() ? suppressions : leakOptions + QLatin1Char(':') + suppressions);
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Qt's file dialog remembers its folders in the user's configuration;
    // here that goes into the work folder, which is removed afterwards.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_workFolder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_workFolder + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_workFolder + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_workFolder + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_workFolder + QStringLiteral("/runtime"));
    return environment;
}

QProcess* XSession::launch(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    std::unique_ptr<QProcess> process = newProcess();
    process->setProcessEnvironment(clientEnvironment());
    process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(static_cast<int>(kStepBound.count()))) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program, process->errorString());
        return nullptr;
    }
    m_clients.push_back(std::move(process));
    return m_clients.back().get();
}

std::optional<QString> XSession::run(const QString& program, const QStringList& arguments,
                                     std::chrono::milliseconds bound)
{
    std::unique_ptr<QProcess> process = newProcess();
    process->setProcessEnvironment(clientEnvironment());
    process->setWorkingDirectory(m_workFolder);
    process->start(program, arguments);
    if (!process->waitForFinished(static_cast<int>(bound.count()))) {
        m_error = process->state() == QProcess::NotRunning
                      ? QStringLiteral("%1 did not start: %2").arg(program, process->errorString())
                      : QStringLiteral("%1 did not finish within %2 s")
                            .arg(describe(program, arguments), seconds(bound));
        stop(*process);
        return std::nullopt;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        m_error = QStringLiteral("%1 failed (exit status %2): %3")
                      .arg(describe(program, arguments), QString::number(process->exitCode()),
                           QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process->readAllStandardOutput());
}

std::optional<QString> XSession::waitForWindow(const QString& titlePattern)
{
    const QDeadlineTimer deadline(kStepBound);
    std::optional<QString> found;
    for (;;) {
        found = run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), titlePattern},
                    std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
        // A window that goes away while xdotool walks the tree (a question
        // just answered) ends the search with an X error; it is looked for
        // again, within the same bound.
        if (found || !m_error.contains(QLatin1String("BadWindow")) || deadline.hasExpired())
            break;
    }
    if (!found)
        return std::nullopt;
    const QStringList windows = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (windows.isEmpty()) {
        m_error = QStringLiteral("no window titled %1").arg(titlePattern);
        return std::nullopt;
    }
    return windows.constFirst().trimmed();
}

std::optional<QString> XSession::windowTitle(const QString& window)
{
    const std::optional<QString> title = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
    if (!title)
        return std::nullopt;
    return title->trimmed();
}

std::optional<QRect> XSession::windowGeometry(const QString& window)
{
    const std::optional<QString> shell =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    // One NAME=VALUE per line: WINDOW, X, Y, WIDTH, HEIGHT, SCREEN.
    QRect geometry;
    int seen = 0;
    for (const QString& line : shell->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (name == QLatin1String("X"))
            geometry.moveLeft(value);
        else if (name == QLatin1String("Y"))
            geometry.moveTop(value);
        else if (name == QLatin1String("WIDTH"))
            geometry.setWidth(value);
        else if (name == QLatin1String("HEIGHT"))
            geometry.setHeight(value);
        else
            continue;
        ++seen;
    }
    if (seen != 4) {
        m_error = QStringLiteral("unexpected geometry of window %1: %2").arg(window, *shell);
        return std::nullopt;
    }
    return geometry;
}

bool XSession::click(const QString& window, QPoint point)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

bool XSession::focus(const QString& window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
        .has_value();
}

bool XSession::keys(const QStringList& keys)
{
    return run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                                      QStringLiteral("--delay"), kKeyDelayMs}
                                              + keys)
        .has_value();
}

bool XSession::type(const QString& text)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--clearmodifiers"),
                                           QStringLiteral("--delay"), kTypeDelayMs, text})
        .has_value();
}

bool XSession::movePointer(QPoint screenPoint)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                           QString::number(screenPoint.x()), QString::number(screenPoint.y())})
        .has_value();
}
