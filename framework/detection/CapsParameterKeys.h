// The keys of the frame-detection parameter file and the fields of CapsParameter they fill:
// 136 value keys, four blocks (a count key and the keys of its entries) and four holder
// templates, 160 keys in all.
#pragma once

#include "framework/detection/CapsParameter.h"

#include <cstddef>
#include <span>

namespace caps {

enum class KeyKind : unsigned char {
    integer,       // int32 field, decimal text
    real,          // double field, decimal text
    integerAsReal, // double field, decimal integer text ("MountSleeveSnakesMinDiff")
};

// A key that fills one field.
struct ValueKey {
    const char* name;
    KeyKind kind;
    size_t offset; // of the field in CapsParameter
};

// A key of a block's entries: entry j's field lies at offset + j * stride.
struct BlockKey {
    const char* name;
    KeyKind kind;
    size_t offset;
    size_t stride;
};

// A count key followed by count * linesPerEntry lines of the block's own keys.
struct BlockKeys {
    const char* countName;
    size_t countOffset;
    int capacity; // entries the record holds
    int linesPerEntry;
    std::span<const BlockKey> keys;
};

// A template key: its value is the number of map bytes, on the next line in hexadecimal.
struct MapKey {
    const char* name;
    int map; // FilmGuideTemplate
};

std::span<const ValueKey> CapsValueKeys();
std::span<const BlockKeys> CapsBlocks();
std::span<const MapKey> CapsMapKeys();

inline constexpr int kCapsKeyCount = 160;
inline constexpr int kCapsValueKeyCount = 136;
inline constexpr int kCapsBlockCount = 4;
inline constexpr int kCapsMaxEntryKeys = 6; // keys of one block entry, at most

// The block whose count key this is, or null.
const BlockKeys* FindCapsBlock(const char* countName);

// Stores text into the field as the kind says.
void StoreCapsValue(CapsParameter& record, KeyKind kind, size_t offset, const char* text);

} // namespace caps
