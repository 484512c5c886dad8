// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state/signal_hold.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/termination_signals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <csignal>

int main(int argc, char* argv[])
{
    // Before any thread exists, so that every thread Qt starts inherits the
    // block: the signals are then read in the event loop (below), never in
    // the middle of a save. A file-size limit fails a write instead of
    // killing the program, so the save puts the old bytes back and says so.
    quelmar::blockTerminationSignals();
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelmar-editor"));
    QApplication::setApplicationVersion(QStringLiteral(QUELMAR_VERSION));
    // Lets the desktop match the window to its launcher entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quelmar-editor"));
    // Fusion draws the small controls of the editor crisply and the same on
    // every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edits the party, spells, gold and enemies of a Quelmar save state."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Save state to open at start (optional)."),
                                 QStringLiteral("[file]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        qWarning("quelmar-editor opens one save state at a time.");
        parser.showHelp(2);
    }

    EditorWindow window;
    window.show();
    // A logout or Ctrl-C ends the program between two commands; unsaved
    // edits are lost as with any program the session ends, the file never
    // half written.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, &QCoreApplication::quit);
    // A file given at start opens as File > Open would, once the window is
    // up, so that an error message has the window to sit on.
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &window, [&window, path = files.first()] { window.openFile(path); });
    return QApplication::exec();
}
