// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quelmar-state show: every loaded field, one per line or as one JSON object.
#pragma once

#include "command_line.h"
#include "exit_status.h"
#include "state/formats/state_format.h"
#include "state/game/state_values.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace quelmar::cli {

/// One file's format and values.
struct ShownFile {
    std::string path;
    StateFormat format;
    StateValues values;
    std::string slot; ///< the state shown of a file that holds several ("Quick/Slot 1"); empty otherwise
};

/// A value as `show` prints it: the number, and for a spell slot also its
/// list entry, "24 (24-Heal 1)", or "(Unknown)" for a code without one.
[[nodiscard]] std::string shownValue(const Field& field, std::int64_t value);

/// "format=NAME" (the format's display name), then "name=value" lines in
/// load order, each value as shownValue() gives it.
[[nodiscard]] std::string valuesAsText(const ShownFile& file);

/// One flat JSON object: "format" (the display name as a string), then the
/// fields in load order, every value an integer (spells as codes).
[[nodiscard]] std::string valuesAsJson(const ShownFile& file);

/// Each file's lines under a heading "==> PATH <==", a blank line between files.
[[nodiscard]] std::string filesAsText(std::span<const ShownFile> files);

/// One JSON object with a member per file, keyed by its path as given, each
/// holding the object valuesAsJson() prints.
[[nodiscard]] std::string filesAsJson(std::span<const ShownFile> files);

/// Loads every file and prints their values to `out` (one file as a plain
/// list or object, several under their paths); problems go to `err`, and
/// nothing is printed unless every file loaded.
[[nodiscard]] ExitStatus runShow(const CommandLine& command, std::ostream& out, std::ostream& err);

} // namespace quelmar::cli
