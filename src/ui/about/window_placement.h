// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a window goes so that it sits centred on another one.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/// Top-left corner for a window frame of `frameSize` whose centre meets the
/// centre of `ownerFrame`, moved the least needed to keep it inside
/// `available` (so its title bar can always be grabbed).  An empty
/// `available` means no limit.
QPoint centredFramePosition(const QRect& ownerFrame, const QSize& frameSize, const QRect& available);

/// Top-left corner for a window frame of `frameSize` that sits beside
/// `ownerFrame`, `gap` pixels apart and level with its top: on the right if
/// it fits inside `available`, else on the left, else centred on the owner as
/// centredFramePosition() places it. An empty `available` means no limit.
QPoint besideFramePosition(const QRect& ownerFrame, const QSize& frameSize, const QRect& available, int gap);
