// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "about_fonts.h"

#include <QStringList>

namespace {

constexpr int kHeavyWeight = 800;
constexpr qreal kPointStep = 0.25;

// Only the style that was drawn for; the rest comes from the fallback list.
QFont heavyFont(const QStringList& families, qreal pointSize)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(kHeavyWeight));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace

QFont aboutTitleFont()
{
    return heavyFont({QStringLiteral("Haettenschweiler"), QStringLiteral("Bebas Neue")}, 26.25);
}

QFont aboutTextFont()
{
    return heavyFont({QStringLiteral("Haettenschweiler"), QStringLiteral("DejaVu Sans Condensed")},
                     9.75);
}

QFont largestFittingFont(QFont font, qreal smallestPointSize,
                         const std::function<bool(const QFontMetricsF&)>& fits)
{
    for (qreal size = font.pointSizeF(); size > smallestPointSize; size -= kPointStep) {
        font.setPointSizeF(size);
        if (fits(QFontMetricsF(font)))
            return font;
    }
    font.setPointSizeF(smallestPointSize);
    return font;
}
