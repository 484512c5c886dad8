// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state/os/signal_hold.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/qt_translations.h"
#include "ui/editor/termination_signals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <csignal>

namespace {

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Edits the party, spells, gold and enemies of a Quelmar save state."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Save state to open at start (optional); FILE.bsz:1 names one state of a bsnes archive."),
                                 QStringLiteral("[file]"));
}

// Shows the help and ends the program when more than one file is named.
void refuseSeveralFiles(QCommandLineParser& parser)
{
    if (parser.positionalArguments().size() > 1) {
        qWarning("quelmar-editor opens one save state at a time.");
        parser.showHelp(2);
    }
}

// --help, --version and a line naming several files need no window, so they
// are answered before the window system is contacted: they work without a
// display (over ssh, in a package check) and print no display error. A line
// the parser does not understand may hold Qt's own options (-platform,
// -style), which only QApplication takes out; such a line waits for it.
void answerWithoutWindow(QCommandLineParser& parser, int& argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments))
        return;
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))
        && parser.positionalArguments().size() <= 1)
        return;
    // The help names the program as it was started, which needs an application.
    const QCoreApplication app(argc, argv);
    parser.process(app);
    refuseSeveralFiles(parser);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread exists, so that every thread Qt starts inherits the
    // block: the signals are then read in the event loop (below), never in
    // the middle of a save. A file-size limit fails a write instead of
    // killing the program, so the save puts the old bytes back and says so.
    quelmar::blockTerminationSignals();
    std::signal(SIGXFSZ, SIG_IGN);

    QCoreApplication::setApplicationName(QStringLiteral("quelmar-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMAR_VERSION));
    QCommandLineParser parser;
    describeCommandLine(parser);
    answerWithoutWindow(parser, argc, argv);

    QApplication app(argc, argv);
    installQtTranslations(app);
    // Lets the desktop match the window to its launcher entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quelmar-editor"));
    // Fusion draws the small controls of the editor crisply and the same on
    // every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));

    parser.process(app);
    refuseSeveralFiles(parser);

    EditorWindow window;
    window.show();
    // A logout, a shutdown, a closed terminal or Ctrl-C ends the program
    // at once, between two commands, so never inside a save; unsaved edits
    // are kept and offered back when the file is next opened.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &window,
                     [&window](int signal) { window.endForSignal(signal); });
    // A file given at start opens as File > Open would, once the window is
    // up, so that an error message has the window to sit on.
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &window, [&window, path = files.first()] { window.openFile(path); });
    return QApplication::exec();
}
