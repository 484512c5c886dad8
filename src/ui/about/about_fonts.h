// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fonts of the About window.  Both ask for a tall, heavy display face first
// and fall back to free faces that Debian ships, so the window keeps its
// character on machines without the display face.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <functional>

/// The title's font: the display face, then Bebas Neue; 26.25 pt, weight 800.
QFont aboutTitleFont();

/// The note's font: the display face, then DejaVu Sans Condensed; 9.75 pt,
/// weight 800.
QFont aboutTextFont();

/// Returns `font` at the largest size, in quarter-point steps from its own size
/// down to `smallestPointSize`, for which `fits` holds; the smallest size when
/// none does.
QFont largestFittingFont(QFont font, qreal smallestPointSize,
                         const std::function<bool(const QFontMetricsF&)>& fits);
