// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about_text.h"

#include <QFile>

QString aboutText()
{
    // The text lives in the assets library so that wording changes touch one
    // file; it is compiled in, so opening it can only fail if the resource
    // library was left out of the link, which the tests catch.
    QFile file(QStringLiteral(":/quelmar/about.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList aboutTextLines()
{
    QStringList lines = aboutText().split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
