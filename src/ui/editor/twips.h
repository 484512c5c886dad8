// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's layout is drawn up in twips (1/1440 inch); at 96 dots per inch
// fifteen of them make one pixel. Positions stay in twips wherever code reads
// them back, and become pixels only when a widget is placed.
#pragma once

#include <QRect>

inline constexpr int kTwipsPerPixel = 15;

/// The nearest whole pixel to a length in twips; halves round away from zero.
constexpr int twipsToPixels(int twips)
{
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((-twips + half) / kTwipsPerPixel);
}

/// A length in pixels, in twips.
constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

/// A rectangle given in twips, as one in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}
