// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the game keeps the values the editor knows about.
//
// Every field is addressed by its place in the console's work RAM (WRAM, the
// 128 KiB at $7E0000), the game memory that every emulator keeps somewhere in
// its save states: address 0 is $7E0000. The save-state formats (see
// formats/) find that memory inside each emulator's container.
//
// ZSNES keeps WRAM at a fixed place, kZsnesWramOffset bytes into its file, so
// a field's ZSNES file position follows from its address. Players and the
// game's documentation count those positions from 1 (position 1 is the first
// byte of the file), so the byte offset is position - 1.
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
    int address = 0;     ///< the first byte's offset in the game memory (WRAM), 0 is $7E0000
    int size = 0;        ///< width in bytes
    FieldKind kind = FieldKind::Byte;
    FieldAccess access = FieldAccess::ReadWrite;
    /// What a screen reader calls the control, short and without the
    /// on-screen punctuation, e.g. "Character 2 spell slot 5", "Gold".
    std::string spokenName;

    /// The game memory just after the last byte.
    [[nodiscard]] int end() const { return address + size; }
    /// 1-based position of the first byte in a ZSNES file.
    [[nodiscard]] int position() const;
    /// 0-based offset of the first byte in a ZSNES file.
    [[nodiscard]] std::int64_t offset() const { return position() - 1; }
    /// 1-based position of the last byte in a ZSNES file.
    [[nodiscard]] int lastPosition() const { return position() + size - 1; }
    /// The control's object name in the editor window: "txtHPL_1", or "txtGP".
    [[nodiscard]] std::string objectName() const;
};

inline constexpr int kCharacterCount = 2;
inline constexpr int kEnemyCount = 3;
inline constexpr int kSpellSlotCount = 16;

/// How much game memory every emulator keeps: the whole of WRAM.
inline constexpr int kGameMemorySize = 0x20000;

inline constexpr int kCharacterAddress = 0x1DC2; ///< Character 1's level
inline constexpr int kCharacterStride = 96;      ///< Character 2 lies this far after Character 1
inline constexpr int kSpellOffset = 30;          ///< first spell slot, relative to the level
inline constexpr int kEnemyAddress = 0x1E84;     ///< Enemy 1's HP
inline constexpr int kEnemyStride = 128;
inline constexpr int kGoldAddress = 0x1DD8;
inline constexpr int kItemStorageAddress = 0x4C00;
inline constexpr int kItemStorageEntries = 255;

/// The game memory just after the last byte a load reads.
inline constexpr int kLoadedEnd = 0x1F86;
/// The game memory just after the last byte a save writes without, and with,
/// the item storage fill.
inline constexpr int kSavedEnd = 0x1FA1;
inline constexpr int kItemStorageEnd = 0x4DFE;

/// A ZSNES state holds 36 bytes of processor registers, 8 of timers and
/// 3,019 of video registers after its 28-byte header, and then WRAM.
inline constexpr int kZsnesWramOffset = 28 + 36 + 8 + 3019;

// The same places as 1-based positions in a ZSNES file, the way the game's
// players count them.
inline constexpr int kCharacterBase = kCharacterAddress + kZsnesWramOffset + 1;    ///< 10710
inline constexpr int kEnemyBase = kEnemyAddress + kZsnesWramOffset + 1;            ///< 10904
inline constexpr int kGoldPosition = kGoldAddress + kZsnesWramOffset + 1;          ///< 10732
inline constexpr int kItemStoragePosition = kItemStorageAddress + kZsnesWramOffset + 1; ///< 22548
/// Last position a load reads; a shorter ZSNES file cannot be a save state of the game.
inline constexpr int kLastLoadedPosition = kLoadedEnd + kZsnesWramOffset;          ///< 11161
/// Last position a save writes without, and with, the item storage fill.
inline constexpr int kLastSavedPosition = kSavedEnd + kZsnesWramOffset;            ///< 11188
inline constexpr int kLastItemStoragePosition = kItemStorageEnd + kZsnesWramOffset; ///< 23057

/// The smallest and largest number a typed field stores.
struct ValueRange {
    std::int64_t low = 0;
    std::int64_t high = 0;
};

/// The range of a field that takes a typed value: 0..255 for bytes and spell
/// codes, 0..65535 for words, the signed 32-bit range for the gold.
[[nodiscard]] ValueRange valueRange(FieldKind kind);

/// Every field, sorted by address. Built once; the references stay valid.
[[nodiscard]] const std::vector<Field>& fieldTable();

/// The fields a load reads, in the order the editor fills its controls:
/// Character 1, Character 2, the enemies, and the gold last.
[[nodiscard]] const std::vector<const Field*>& loadOrder();

/// The field with the given script name, or nullptr.
[[nodiscard]] const Field* findFieldByName(std::string_view name);

/// The field shown by the given control element, or nullptr.
[[nodiscard]] const Field* findFieldByControl(std::string_view control, int index);

} // namespace quelmar
