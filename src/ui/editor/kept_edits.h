// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Unsaved edits kept when the session ends the editor: a logout or shutdown
// (SIGTERM), a closed terminal (SIGHUP), Ctrl-C (SIGINT) or SIGQUIT. Such an
// ending cannot wait for the user to answer a question, so the editor ends
// at once and keeps what the window held, as text editors keep a swap file;
// the next time the same save state is opened, the editor offers the edits
// back. One small file per save state, in
// $XDG_STATE_HOME/quelmar-editor/unsaved/ (by default ~/.local/state/...).
#pragma once

#include "state/transaction/save_state.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace KeptEdits {

/// What was kept: the window's texts and requests, and when.
struct Kept {
    QDateTime when;
    quelmar::SaveRequest request; ///< every field's text, the ticked boxes and the switch
};

/// The folder the edits are kept in; empty when there is no home folder.
[[nodiscard]] QString folder();

/// The file that keeps the edits of the save state at `statePath`.
[[nodiscard]] QString fileFor(const QString& statePath);

/// Keeps `request`, what the window holds for the save state at
/// `statePath`, replacing what was kept of it before. Nothing on success,
/// else why not.
[[nodiscard]] std::optional<QString> keep(const QString& statePath, const quelmar::SaveRequest& request);

/// What was kept of the save state at `statePath`, if anything readable.
[[nodiscard]] std::optional<Kept> find(const QString& statePath);

/// Forgets what was kept of the save state at `statePath`.
void discard(const QString& statePath);

} // namespace KeptEdits
