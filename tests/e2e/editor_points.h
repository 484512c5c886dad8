// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the editor's controls lie inside its window, for clicking them the
// way a user would.
//
// The layout is drawn up in twips from the top-left corner of the client
// area, which spans the window's width below the menu bar. The menu bar's
// height is the style's choice, so it is read off the window's real height.
#pragma once

#include "ui/editor/twips.h"

#include <QPoint>
#include <QSize>

class EditorPoints {
public:
    static constexpr int kClientHeightTwips = 4200;

    explicit EditorPoints(QSize windowSize) : m_clientTop(windowSize.height() - twipsToPixels(kClientHeightTwips)) {}

    /// A spot of bare window left of the tab strip: clicking it gives the
    /// window the pointer and the focus, and changes nothing.
    [[nodiscard]] QPoint emptySpot() const { return client(30, 2100); }

    /// The "Character 2" tab. Tabs are as wide as their captions, which the
    /// layout leaves open, but the two character tabs are equally wide: with
    /// the strip at 8 px and a tab width w, the second tab spans 8 + w to
    /// 8 + 2w px, and 120 px lies within it for any w from 57 to 111 px. The
    /// editor's 10-pixel face gives about 77.
    [[nodiscard]] QPoint characterTwoTab() const { return client(1800, kTabRowMiddle); }

    /// Middle of the left HP box (current HP) of the character page shown.
    [[nodiscard]] QPoint hpLeftBox() const { return onPage(720 + 615 / 2, 480 + 285 / 2); }

    /// The tick box of "Max Exp. Points" on the character page shown.
    [[nodiscard]] QPoint maxExperienceBox() const { return onPage(2280 + 105, 1200 + 255 / 2); }

private:
    // The tab row runs from the strip's top at 120 twips to the pages at 480,
    // less a 4-pixel margin above the pages.
    static constexpr int kTabRowMiddle = 120 + (360 - 60) / 2;
    static constexpr int kPageLeft = 240;
    static constexpr int kPageTop = 480;

    [[nodiscard]] QPoint client(int leftTwips, int topTwips) const
    {
        return {twipsToPixels(leftTwips), m_clientTop + twipsToPixels(topTwips)};
    }
    [[nodiscard]] QPoint onPage(int leftTwips, int topTwips) const
    {
        return client(kPageLeft + leftTwips, kPageTop + topTwips);
    }

    int m_clientTop = 0;
};
