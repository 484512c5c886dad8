// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The artwork as the program and the packaging use it: each picture at its
// size, with a transparent background.
#include <QImage>
#include <QtTest>

class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void picturesHaveTheirSizes_data();
    void picturesHaveTheirSizes();
};

void ArtworkTest::picturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    const struct {
        const char* name;
        QSize size;
    } resources[] = {
        {"logo.png", {32, 32}},           {"logo-16.png", {16, 16}},
        {"logo-48.png", {48, 48}},        {"logo-64.png", {64, 64}},
        {"logo-256.png", {256, 256}},     {"logo-about.png", {33, 49}},
        {"logo-about@2x.png", {66, 98}},  {"info.png", {32, 32}},
        {"info-16.png", {16, 16}},
    };
    for (const auto& resource : resources) {
        const QString path = QStringLiteral(":/quelmar/") + QLatin1String(resource.name);
        QTest::newRow(resource.name) << path << resource.size;
    }

    // The files the desktop menus and file managers get.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(QUELMAR_ASSETS_DIR "/icons/hicolor/%1x%1/apps/quelmar-editor.png")
                                 .arg(size);
        QTest::newRow(qPrintable(QStringLiteral("hicolor %1").arg(size))) << path << QSize(size, size);
    }
}

void ArtworkTest::picturesHaveTheirSizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    // None of the drawings reaches its bottom-right corner; a filled corner
    // means the picture was rendered onto a background.
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
}

QTEST_GUILESS_MAIN(ArtworkTest)
#include "artwork_test.moc"
