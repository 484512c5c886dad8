// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the About and Help windows land relative to their owner, including
// owners near or past the edge of the screen.
#include "ui/about/window_placement.h"

#include <QtTest>

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centresOnOwnerWithinScreen_data();
    void centresOnOwnerWithinScreen();
    void besideOwnerWithinScreen_data();
    void besideOwnerWithinScreen();
};

void WindowPlacementTest::centresOnOwnerWithinScreen_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1024, 768);
    struct Row {
        const char* name;
        QRect owner;
        QSize frame;
        QRect screen;
        QPoint expected;
    };
    const Row rows[] = {
        {"owner in the middle", {100, 100, 400, 300}, {200, 100}, screen, {200, 200}},
        {"odd difference rounds the same way", {0, 0, 401, 301}, {200, 100}, screen, {100, 100}},
        {"owner smaller than the window", {300, 300, 100, 50}, {200, 100}, screen, {250, 275}},
        {"owner past the right edge", {900, 100, 400, 300}, {200, 100}, screen, {824, 200}},
        {"owner past the bottom edge", {100, 700, 400, 300}, {200, 100}, screen, {200, 668}},
        {"owner past the left edge", {-350, 100, 400, 300}, {200, 100}, screen, {0, 200}},
        {"owner above the top edge", {100, -290, 400, 300}, {200, 100}, screen, {200, 0}},
        {"window larger than the screen keeps its title bar", {0, 0, 400, 300}, {1200, 900}, screen,
         {0, 0}},
        {"second screen to the right", {1500, 200, 400, 300}, {200, 100}, {1024, 0, 1280, 1024},
         {1600, 300}},
        {"no screen known", {-350, -290, 400, 300}, {200, 100}, QRect(), {-250, -190}},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.owner << row.frame << row.screen << row.expected;
}

void WindowPlacementTest::centresOnOwnerWithinScreen()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, frame);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(centredFramePosition(owner, frame, screen), expected);
}

void WindowPlacementTest::besideOwnerWithinScreen_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1024, 768);
    struct Row {
        const char* name;
        QRect owner;
        QSize frame;
        QRect screen;
        QPoint expected;
    };
    const Row rows[] = {
        {"room on the right", {100, 100, 300, 320}, {400, 500}, screen, {408, 100}},
        {"exactly fits on the right", {100, 100, 300, 320}, {616, 500}, screen, {408, 100}},
        {"no room on the right, room on the left", {600, 100, 300, 320}, {400, 500}, screen, {192, 100}},
        {"lower than the screen allows moves up", {100, 400, 300, 320}, {400, 500}, screen, {408, 268}},
        {"owner above the top edge moves down", {100, -50, 300, 320}, {400, 500}, screen, {408, 0}},
        {"room on neither side: centred on the owner", {300, 100, 300, 320}, {500, 500}, screen, {200, 10}},
        {"taller than the screen: centred, title bar kept", {100, 100, 300, 320}, {400, 900}, screen, {50, 0}},
        {"second screen to the left", {-1000, 100, 300, 320}, {400, 500}, {-1280, 0, 1280, 1024}, {-692, 100}},
        {"no screen known", {900, 100, 300, 320}, {400, 500}, QRect(), {1208, 100}},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.owner << row.frame << row.screen << row.expected;
}

void WindowPlacementTest::besideOwnerWithinScreen()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, frame);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(besideFramePosition(owner, frame, screen, 8), expected);
}

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
