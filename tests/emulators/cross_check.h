// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The checks every emulator's cross test makes: quelmar-state reads a real
// emulator's state where the emulator's work RAM says the fields are, and
// after quelmar-state sets fields, the emulator loads the file and holds
// the new bytes there and the same bytes everywhere else.
#pragma once

#include "child_process.h"
#include "test_files.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::emu {

/// quelmar-state show FILE: its run, the format it named, and each
/// NAME=VALUE line it printed (a spell slot as its code).
struct ShownFields {
    ProcessResult run;
    std::string format;
    std::map<std::string, std::int64_t> values;
};
[[nodiscard]] ShownFields showFields(const std::string& file, const std::string& logStem);

/// One value the cross tests set, and the bytes work RAM must then hold.
/// The offsets are written out here rather than taken from the editor's
/// field table, so that a wrong table cannot agree with itself.
struct WramEdit {
    std::string_view assignment; ///< NAME=VALUE for quelmar-state set
    std::uint32_t wramOffset;
    std::vector<std::uint8_t> bytes;
};
[[nodiscard]] std::span<const WramEdit> crossTestEdits();

/// quelmar-state set FILE with every edit of crossTestEdits(), without a backup.
[[nodiscard]] ProcessResult setCrossTestFields(const std::string& file, const std::string& logStem);

/// `wram` with the edits' bytes written in: what an emulator must hold after
/// loading the edited state.
[[nodiscard]] Bytes withCrossTestEdits(Bytes wram);

/// What `set --fill-items` leaves in the item storage: every item, from 1
/// to 255, kItemQuantity of each.
inline constexpr std::uint32_t kItemStorage = 0x4C00;
inline constexpr std::uint8_t kItemQuantity = 99;
inline constexpr int kItemCount = 255;

/// `wram` with the edits' bytes and the filled item storage written in.
[[nodiscard]] Bytes withCrossTestEditsAndItems(Bytes wram);

/// `wram` with the echo ROM's copies made: $1DC3 at $0200, $4C01 at $0201.
[[nodiscard]] Bytes withEcho(Bytes wram);

/// GoogleTest checks: `show` named the file's `format`, every field it
/// printed has the value the emulator's work RAM holds at the field's place,
/// and the fields that lie wholly in the pattern have the pattern's values.
/// Fatal when the fields are wrong: a state read at the wrong place would
/// be written at the wrong place too.
void expectShownFieldsMatchWram(const ShownFields& shown, std::string_view format,
                                std::span<const std::uint8_t> wram);

/// GoogleTest checks: `after` is `before` with the edits' bytes and nothing else changed.
void expectOnlyTheEditsChanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

} // namespace quelmar::emu
