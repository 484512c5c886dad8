// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own words in the user's language: the file dialog, the standard
// buttons of a message box, a line edit's context menu. The program's own
// words stay English for now; Qt's translations are loaded from where the
// system keeps them (Debian's qt6-translations-l10n), for the language that
// LANG and LC_* choose.
#pragma once

class QCoreApplication;

/// Installs Qt's translations for the default locale into `app`; false
/// when the system has none for that language (Qt then speaks English).
bool installQtTranslations(QCoreApplication& app);
