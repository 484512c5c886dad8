// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Replacing a whole file at once, for the writes that cannot go in place:
// a compressed save state changes as a whole when one value changes, and
// Save As puts another file in the place of the one chosen.
#pragma once

#include "state/game/state_values.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quelmar {

/// Replaces the file `path` names (a symbolic link's target; the link stays)
/// by a new file that holds `bytes`: written beside it under a temporary
/// name, given the old file's owner and mode, synced, renamed over it, and
/// the folder synced, while the termination signals wait. Other hard links
/// keep the old file. The caller holds the old file's lock and has checked
/// that `path` still names it.
///
/// Until the rename, a failure leaves the old file as it was and no
/// temporary file behind ("...; nothing was written"); a failure to sync the
/// folder after it leaves the new file in place but perhaps not yet on the
/// disk, and says so (FileError::fileUnchanged is false then). A new file
/// that cannot get the old one's owner (the old one belongs to someone else)
/// is refused, since the rename would hand the file to the user; `whyOwner`
/// ends that message, saying why the file is replaced as a whole.
[[nodiscard]] std::optional<FileError>
replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
            std::string_view whyOwner = "a compressed save state is replaced as a whole, so only its owner can save it");

} // namespace quelmar
