// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the README's screenshots of the built editor on a private X server:
// the window with the sample save state loaded, and the same with the About
// window open over it. Usage: take-screenshots OUTPUT_FOLDER
#include "editor_points.h"
#include "sample_state.h"
#include "x_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

const QString kLoadedTitle = QStringLiteral("^Quelmar Save State Editor v1\\.0 - ");
const QString kAboutTitle = QStringLiteral("^About Quelmar Save State Editor");
// The top-left corner of the screen, where no window lies once the editor is
// centred: the pointer waits there so that no control shows a hover effect.
const QPoint kOutOfTheWay(0, 0);
constexpr unsigned long kBetweenCapturesMs = 100;

int fail(const QString& message)
{
    std::fprintf(stderr, "take-screenshots: %s\n", qPrintable(message));
    return 1;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Captures `area` of the screen into `path` once two captures in a row
// agree, so that the windows have finished painting. The PNG carries no
// time stamps, so the same picture gives the same bytes, also in git.
// Returns why it failed, or an empty text.
QString captureSettled(XSession& session, QRect area, const QString& path)
{
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    const QString attempt = path + QStringLiteral(".next.png");
    QByteArray previous;
    const QDeadlineTimer deadline(kStepBound);
    while (!deadline.hasExpired()) {
        if (!session.run(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop,
                          QStringLiteral("+repage"), QStringLiteral("-strip"), QStringLiteral("-define"),
                          QStringLiteral("png:exclude-chunks=date,time"), attempt}))
            return session.errorString();
        const QByteArray current = contents(attempt);
        if (!current.isEmpty() && current == previous) {
            QFile::remove(path);
            return QFile::rename(attempt, path) ? QString() : QStringLiteral("cannot write ") + path;
        }
        previous = current;
        QThread::msleep(kBetweenCapturesMs);
    }
    QFile::remove(attempt);
    return QStringLiteral("the screen did not settle within %1 ms").arg(kStepBound.count());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: take-screenshots OUTPUT_FOLDER"));
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (const QStringList missing = XSession::missingTools({QStringLiteral("import")}); !missing.isEmpty())
        return fail(QStringLiteral("%1 not found (packages xvfb, xdotool, imagemagick)").arg(missing.join(", ")));

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quelmar-screenshots-XXXXXX"));
    if (!folder.isValid())
        return fail(folder.errorString());
    const QString statePath = folder.filePath(QStringLiteral("slot.zst"));
    quelmar::fixture::writeSampleState(statePath.toStdString());

    XSession session;
    if (!session.start(folder.filePath(QStringLiteral("session"))))
        return fail(session.errorString());
    // A file named at start opens as File > Open would.
    if (!session.launch(QStringLiteral(QUELMAR_EDITOR), {statePath}, folder.path()))
        return fail(session.errorString());
    const std::optional<QString> editor = session.waitForWindow(kLoadedTitle);
    if (!editor)
        return fail(session.errorString());
    const std::optional<QRect> editorArea = session.windowGeometry(*editor);
    if (!editorArea || !session.movePointer(kOutOfTheWay))
        return fail(session.errorString());
    if (const QString error =
            captureSettled(session, *editorArea, output.filePath(QStringLiteral("editor-loaded.png")));
        !error.isEmpty())
        return fail(error);

    const EditorPoints points(editorArea->size());
    if (!session.click(*editor, points.emptySpot()) || !session.focus(*editor)
        || !session.keys({QStringLiteral("alt+h"), QStringLiteral("a")}))
        return fail(session.errorString());
    const std::optional<QString> about = session.waitForWindow(kAboutTitle);
    if (!about)
        return fail(session.errorString());
    const std::optional<QRect> aboutArea = session.windowGeometry(*about);
    if (!aboutArea || !session.movePointer(kOutOfTheWay))
        return fail(session.errorString());
    if (const QString error = captureSettled(session, editorArea->united(*aboutArea),
                                             output.filePath(QStringLiteral("about-open.png")));
        !error.isEmpty())
        return fail(error);
    std::printf("wrote editor-loaded.png and about-open.png to %s\n", qPrintable(output.absolutePath()));
    return 0;
}
