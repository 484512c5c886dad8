// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The maker's note has a fixed shape: its line lengths, CR LF line ends and
// the web address that the editor window shows as well.
#include "ui/about/about_text.h"
#include "ui/about/maker_address.h"

#include <QtTest>

class AboutTextTest : public QObject {
    Q_OBJECT
private slots:
    void endsEveryLineWithCrLf();
    void linesHaveTheirLengths();
    void showsTheWebAddressAndAMailAddress();
    void holdsOnlyPrintableAscii();
};

void AboutTextTest::endsEveryLineWithCrLf()
{
    const QString text = aboutText();
    QCOMPARE(text.size(), 624);
    QCOMPARE(text.count(QStringLiteral("\r\n")), 14);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    // A lone CR or LF would show as a different break, or none, in the box.
    QCOMPARE(text.count(QLatin1Char('\r')), 14);
    QCOMPARE(text.count(QLatin1Char('\n')), 14);
}

void AboutTextTest::linesHaveTheirLengths()
{
    QList<qsizetype> lengths;
    for (const QString& line : aboutTextLines())
        lengths.append(line.size());
    const QList<qsizetype> expected{55, 55, 58, 60, 61, 60, 63, 60, 35, 0, 33, 32, 0, 24};
    QCOMPARE(lengths, expected);
}

void AboutTextTest::showsTheWebAddressAndAMailAddress()
{
    const QStringList lines = aboutTextLines();
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines.at(11), QString::fromLatin1(kMakerWebAddress));
    // Addresses under .example can never reach a real person.
    const QString mail = lines.at(13);
    QCOMPARE(mail.count(QLatin1Char('@')), 1);
    QVERIFY2(mail.endsWith(QStringLiteral(".example")), qPrintable(mail));
    QVERIFY(!mail.contains(QLatin1Char(' ')));
}

void AboutTextTest::holdsOnlyPrintableAscii()
{
    // A tab, a no-break space or a typographic quote would look different in
    // every face and throw the line lengths off.
    const QString text = aboutText();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool lineEnd = c == u'\r' || c == u'\n';
        QVERIFY2(lineEnd || (c >= 0x20 && c < 0x7f),
                 qPrintable(QStringLiteral("character %1 at %2").arg(int(c)).arg(i)));
    }
}

QTEST_GUILESS_MAIN(AboutTextTest)
#include "about_text_test.moc"
