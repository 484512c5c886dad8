// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's web address, shown on the Battle page and in the About text.
#pragma once

inline constexpr char kMakerWebAddress[] = "https://quelmar-editors.example/";
