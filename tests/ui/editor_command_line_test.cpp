// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor's command line where no display is to be had (over ssh, in a
// package check): --help and --version answer without a window system, and
// a line naming two files is refused the same way.
#include <QProcess>
#include <QtTest>

class EditorCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");      // the start of standard output
        QTest::addColumn<QString>("errorOutput"); // a line of standard error, if any
        const QString version = QStringLiteral("quelmar-editor %1\n").arg(QStringLiteral(QUELMAR_VERSION));
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: " << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: " << "";
        QTest::newRow("--help after a file") << QStringList{"slot.zst", "--help"} << 0 << "Usage: " << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "";
        QTest::newRow("two files") << QStringList{"one.zst", "two.zst"} << 2 << "Usage: "
                                   << "quelmar-editor opens one save state at a time.";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errorOutput);
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(QUELMAR_EDITOR), arguments);
        QVERIFY2(editor.waitForFinished(30000), "the editor did not end");
        const QString out = QString::fromLocal8Bit(editor.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(editor.readAllStandardError());
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QVERIFY2(editor.exitCode() == exitCode, qPrintable(err));
        QVERIFY2(out.startsWith(output), qPrintable(out));
        if (output.startsWith(QLatin1String("Usage: ")))
            QVERIFY(out.contains(QLatin1String("Save state to open at start")));
        if (errorOutput.isEmpty())
            QVERIFY2(err.isEmpty(), qPrintable(err));
        else
            QVERIFY2(err.contains(errorOutput), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(EditorCommandLineTest)
#include "editor_command_line_test.moc"
