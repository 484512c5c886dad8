// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fixed byte positions of a Quelmar save state that the editor knows about.
//
// The editor does not parse the emulator's save-state format: it only knows
// where the game keeps the party's and the battle's values inside it. Every
// position here is 1-based (position 1 is the first byte of the file), the way
// players and the game's documentation count; the byte offset is position - 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar {

enum class FieldKind : std::uint8_t {
    Byte,        ///< one unsigned byte, shown as 0..255
    Word,        ///< 16 bits little-endian, shown unsigned 0..65535
    Long,        ///< 32 bits little-endian two's complement, shown signed (gold)
    SpellCode,   ///< one byte, shown as an entry of the spell list or "Unknown"
    Experience,  ///< three bytes, only ever set to 9,999,999 on request
    KillMarker,  ///< 16 bits, only ever set to 64 on request
    ItemStorage, ///< 255 pairs of (item code, quantity), only ever filled on request
};

enum class FieldAccess : std::uint8_t {
    ReadWrite,      ///< shown after a load, written back from its control on save
    WriteOnRequest, ///< never read; a save writes a constant when the user asks for it
};

/// One field of the save state and the editor control that shows or sets it.
struct Field {
    std::string control; ///< control-array name in the editor window, e.g. "txtHPL"
    int index = -1;      ///< element index in that array, -1 for a single control
    std::string name;    ///< stable script name, e.g. "char2.power"
    std::string label;   ///< what users read in messages, e.g. "Character 2 - Power"
    int position = 0;    ///< 1-based position of the field's first byte
    int size = 0;        ///< width in bytes
    FieldKind kind = FieldKind::Byte;
    FieldAccess access = FieldAccess::ReadWrite;
    /// What a screen reader calls the control, short and without the
    /// on-screen punctuation, e.g. "Character 2 spell slot 5", "Gold".
    std::string spokenName;

    /// 0-based offset of the first byte.
    [[nodiscard]] std::int64_t offset() const { return position - 1; }
    /// 1-based position of the last byte.
    [[nodiscard]] int lastPosition() const { return position + size - 1; }
    /// The control's object name in the editor window: "txtHPL_1", or "txtGP".
    [[nodiscard]] std::string objectName() const;
};

inline constexpr int kCharacterCount = 2;
inline constexpr int kEnemyCount = 3;
inline constexpr int kSpellSlotCount = 16;

inline constexpr int kCharacterBase = 10710;  ///< Character 1's level
inline constexpr int kCharacterStride = 96;   ///< Character 2 lies this far after Character 1
inline constexpr int kSpellOffset = 30;       ///< first spell slot, relative to the level
inline constexpr int kEnemyBase = 10904;      ///< Enemy 1's HP
inline constexpr int kEnemyStride = 128;
inline constexpr int kGoldPosition = 10732;
inline constexpr int kItemStoragePosition = 22548;
inline constexpr int kItemStorageEntries = 255;

/// Last position a load reads; a shorter file cannot be a save state of the game.
inline constexpr int kLastLoadedPosition = 11161;
/// Last position a save writes without, and with, the item storage fill.
inline constexpr int kLastSavedPosition = 11188;
inline constexpr int kLastItemStoragePosition = 23057;

/// The smallest and largest number a typed field stores.
struct ValueRange {
    std::int64_t low = 0;
    std::int64_t high = 0;
};

/// The range of a field that takes a typed value: 0..255 for bytes and spell
/// codes, 0..65535 for words, the signed 32-bit range for the gold.
[[nodiscard]] ValueRange valueRange(FieldKind kind);

/// Every field, sorted by position. Built once; the references stay valid.
[[nodiscard]] const std::vector<Field>& fieldTable();

/// The fields a load reads, in the order the editor fills its controls:
/// Character 1, Character 2, the enemies, and the gold last.
[[nodiscard]] const std::vector<const Field*>& loadOrder();

/// The field with the given script name, or nullptr.
[[nodiscard]] const Field* findFieldByName(std::string_view name);

/// The field shown by the given control element, or nullptr.
[[nodiscard]] const Field* findFieldByControl(std::string_view control, int index);

} // namespace quelmar
