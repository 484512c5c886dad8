// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The small adapters between Qt and the editor's handlers: the open-file
// dialog's filter notation and kept file name, key-down codes, and the
// scroll bar whose right end is below its left end.
#include "editor_test_support.h"

#include "ui/editor/key_down.h"
#include "ui/editor/limited_line_edit.h"
#include "ui/editor/open_file_dialog.h"
#include "ui/editor/reversible_scroll_bar.h"

#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace editor_test;

namespace {

// Runs `act` on the file dialog once it is up, polling the event loop a
// bounded number of times.
void whenFileDialogOpens(std::function<void(QFileDialog*)> act, int triesLeft = 200)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            act(dialog);
        } else if (triesLeft > 0) {
            whenFileDialogOpens(std::move(act), triesLeft - 1);
        } else {
            qWarning("the file dialog never opened");
        }
    });
}

} // namespace

class AdaptersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("save states") << "Zsnes Saved State Files (*.zs*)|*.zs*|"
                                     << QStringList{"Zsnes Saved State Files (*.zs*)", "All files (*)"};
        QTest::newRow("no closing bar") << "Save states (*.zs*)|*.zs*"
                                        << QStringList{"Save states (*.zs*)", "All files (*)"};
        QTest::newRow("description without patterns") << "Save states|*.zs*|"
                                                       << QStringList{"Save states (*.zs*)", "All files (*)"};
        QTest::newRow("description showing other patterns") << "Saves (*.sav)|*.zs*|"
                                                            << QStringList{"Saves (*.sav) (*.zs*)", "All files (*)"};
        QTest::newRow("two types") << "Saves|*.zs*|Text|*.txt|"
                                   << QStringList{"Saves (*.zs*)", "Text (*.txt)", "All files (*)"};
        QTest::newRow("several patterns") << "Saves|*.zs*;*.zst|"
                                          << QStringList{"Saves (*.zs* *.zst)", "All files (*)"};
        QTest::newRow("empty description") << "|*.zs*|" << QStringList{"(*.zs*)", "All files (*)"};
        QTest::newRow("empty pattern") << "Saves||" << QStringList{"All files (*)"};
        QTest::newRow("empty") << "" << QStringList{"All files (*)"};
    }

    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(OpenFileDialog::nameFilters(filter), expected);
    }

    // The chosen path is kept between commands, and a cancel keeps it.
    void openFileDialogKeepsTheChosenName()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("quest.zs1"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QWidget owner;
        OpenFileDialog dialog(&owner);
        dialog.setFilter(QStringLiteral("Zsnes Saved State Files (*.zs*)|*.zs*|"));
        QStringList shownFilters;
        bool nonNative = false;
        whenFileDialogOpens([&](QFileDialog* shown) {
            shownFilters = shown->nameFilters();
            nonNative = shown->testOption(QFileDialog::DontUseNativeDialog);
            shown->selectFile(path);
            static_cast<QDialog*>(shown)->accept(); // runs QFileDialog::accept
        });
        QVERIFY(dialog.showOpen());
        QCOMPARE(dialog.fileName(), path);
        QCOMPARE(shownFilters, QStringList({"Zsnes Saved State Files (*.zs*)", "All files (*)"}));
        QVERIFY(nonNative);

        QString preselected;
        whenFileDialogOpens([&](QFileDialog* shown) {
            preselected = shown->selectedFiles().value(0);
            shown->reject();
        });
        QVERIFY(!dialog.showOpen());
        QCOMPARE(dialog.fileName(), path);
        QCOMPARE(preselected, path);
    }

    void keyDownCodes_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 9;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << 9;
        QTest::newRow("A") << int(Qt::Key_A) << 65;
        QTest::newRow("Z") << int(Qt::Key_Z) << 90;
        QTest::newRow("0") << int(Qt::Key_0) << 48;
        QTest::newRow("Return") << int(Qt::Key_Return) << 13;
        QTest::newRow("Left") << int(Qt::Key_Left) << 37;
        QTest::newRow("F1") << int(Qt::Key_F1) << 112;
        QTest::newRow("unmapped") << int(Qt::Key_VolumeUp) << 0;
    }

    void keyDownCodes()
    {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        QCOMPARE(keyDownCode(qtKey), code);
    }

    void keyDownShiftStates_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << Qt::KeyboardModifiers() << 0;
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
        QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier) << 3;
        QTest::newRow("all three, keypad ignored")
            << (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier) << 7;
    }

    void keyDownShiftStates()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, state);
        QCOMPARE(keyDownShiftState(modifiers), state);
    }

    void scrollBarRange_data()
    {
        QTest::addColumn<int>("leftEnd");
        QTest::addColumn<int>("rightEnd");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("within, right end below left") << 0 << -1500 << -777 << -777;
        QTest::newRow("past the right end") << 0 << -1500 << -2000 << -1500;
        QTest::newRow("past the left end") << 0 << -1500 << 100 << 0;
        QTest::newRow("ordinary direction") << 0 << 100 << 40 << 40;
        QTest::newRow("ordinary, past the end") << 0 << 100 << 140 << 100;
        QTest::newRow("offset range") << 10 << -10 << -5 << -5;
    }

    void scrollBarRange()
    {
        QFETCH(int, leftEnd);
        QFETCH(int, rightEnd);
        QFETCH(int, set);
        QFETCH(int, expected);
        ReversibleScrollBar bar(1);
        bar.setScrollRange(leftEnd, rightEnd);
        bar.setScrollValue(leftEnd);
        QCOMPARE(bar.scrollValue(), leftEnd);
        QSignalSpy changed(&bar, &ReversibleScrollBar::changed);
        bar.setScrollValue(set);
        QCOMPARE(bar.scrollValue(), expected);
        QCOMPARE(changed.count(), expected == leftEnd ? 0 : 1);
        if (!changed.isEmpty())
            QCOMPARE(changed.at(0).at(0).toInt(), 1);
        // The thumb is at the left end for the left end's value.
        QCOMPARE(bar.value() == 0, expected == leftEnd);
    }

    void noLimitMeansNoLimit()
    {
        LimitedLineEdit edit;
        QTest::keyClicks(&edit, QStringLiteral("a long line of typing"));
        QCOMPARE(edit.text(), QStringLiteral("a long line of typing"));
    }
};

QTEST_MAIN(AdaptersTest)
#include "adapters_test.moc"
