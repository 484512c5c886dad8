// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor's own settings (the open dialog's last folder and file type,
// the recent files): one file under the user's config folder, beside Qt's
// record of its file dialogs, so that XDG_CONFIG_HOME moves both.
#pragma once

#include <QSettings>
#include <QString>

class EditorSettings : public QSettings {
public:
    EditorSettings()
        : QSettings(QSettings::UserScope, QStringLiteral("quelmar-editor"), QStringLiteral("quelmar-editor"))
    {
    }
};
