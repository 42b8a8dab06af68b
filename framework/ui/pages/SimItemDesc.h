// The items of the image-source, purpose and output-size menus: their 32-bit ids, the
// descriptor an item is made from, and the 104-byte record a custom output size is stored as.
#pragma once

#include "platform/core/MacTypes.h"

#include <array>
#include <bit>
#include <cstring>

// ---- Item ids: category, variants and one own bit.
inline constexpr UInt32 kItemCustomMenu = 0x80000000;   // purposes: offers the custom sizes
inline constexpr UInt32 kItemCategoryImageSource = 0x10000000;
inline constexpr UInt32 kItemCategoryPurpose = 0x20000000;
inline constexpr UInt32 kItemCategoryOutputSize = 0x40000000;
inline constexpr UInt32 kItemCategoryMask = 0x70000000;
inline constexpr UInt32 kItemFreeCrop = 0x08000000;     // output sizes: no fixed size
inline constexpr UInt32 kItemCustom = 0x04000000;       // output sizes: the user's own
inline constexpr UInt32 kItemPositiveFilm = 0x08000000; // image sources: film type 1
inline constexpr UInt32 kItemNegativeFilm = 0x04000000; // image sources: film type 0
inline constexpr UInt32 kItemFilmKindMask = 0x0C000000;
// Image sources: 0x01000000 on the glass, 0x02000000 film. Purposes and output sizes:
// 0x01000000 only with a Japanese interface, 0x02000000 only with another, both always.
inline constexpr UInt32 kItemRegionMask = 0x03000000;
inline constexpr UInt32 kItemRegionJapanese = 0x01000000;
inline constexpr UInt32 kItemRegionOther = 0x02000000;
inline constexpr UInt32 kItemOnGlass = 0x01000000;
inline constexpr UInt32 kItemOnFilm = 0x02000000;
inline constexpr UInt32 kItemOwnMask = 0x00FFFFFF;

// Purpose bits of a purpose's own number.
inline constexpr UInt32 kPurposePrintBit = 0x1;
inline constexpr UInt32 kPurposeScreenBit = 0x2;
inline constexpr UInt32 kPurposeEitherBit = 0x8;

inline constexpr UInt32 kDefaultPurposeItemID = 0xA0000001;     // print
inline constexpr UInt32 kScreenPurposeItemID = 0xA3000002;
inline constexpr UInt32 kDefaultOutputSizeItemID = 0x4B000001;  // the free size
// The pour type of an output size: the purpose list it belongs to.
inline constexpr UInt32 kPourTypePrint = kDefaultPurposeItemID;
inline constexpr UInt32 kPourTypeScreen = kScreenPurposeItemID;
inline constexpr UInt32 kPourTypeNone = 0;

// Custom output sizes: category byte 0x47 and one own bit, bits 0-9 print, 10-19 screen.
inline constexpr UInt32 kCustomItemCategory = 0x47000000;
inline constexpr UInt32 kCustomPrintBits = 0x000003FF;
inline constexpr UInt32 kCustomScreenBits = 0x000FFC00;
inline constexpr UInt32 kCustomSizesPerKind = 10;

// Units of an output size (the TWAIN unit codes).
inline constexpr UInt32 kUnitsInches = 0;
inline constexpr UInt32 kUnitsCentimetres = 1;
inline constexpr UInt32 kUnitsPixels = 5;

// Eight bytes holding a double or a 32-bit integer (in the first four bytes; the other four
// are zero when made from an integer, so a record never carries stray bytes).
struct UDataType {
    constexpr UDataType() : raw{} {}
    constexpr UDataType(double inValue) : raw(std::bit_cast<std::array<UInt8, 8>>(inValue)) {}
    constexpr UDataType(UInt32 inValue) : raw{}
    {
        const auto bytes = std::bit_cast<std::array<UInt8, 4>>(inValue);
        for (size_t i = 0; i < 4; ++i)
            raw[i] = bytes[i];
    }
    constexpr double AsDouble() const { return std::bit_cast<double>(raw); }
    constexpr UInt32 AsInteger() const
    {
        std::array<UInt8, 4> bytes{};
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = raw[i];
        return std::bit_cast<UInt32>(bytes);
    }

    std::array<UInt8, 8> raw;
};
static_assert(sizeof(UDataType) == 8);

// The descriptor of one item (100 bytes; the head of the stored record). The three values
// are: image sources the flag word; purposes the output resolution; output sizes width,
// height (doubles) and units (integer). The sub-item mask lists the purposes a source offers
// or the output sizes a purpose offers, by their own bits.
struct SSimItemDesc {
    UInt32 itemID = 0;
    SInt32 nameIndex = 0;      // in the category's string list (STR# 17080, 17081, 17082)
    UInt8 name[64] = {};       // length byte and up to 63 characters; empty: from the list
    UDataType value1{UInt32(0)};
    UDataType value2{UInt32(0)};
    UDataType value3{UInt32(0)};
    UInt32 subItemMask = 0;

    constexpr SSimItemDesc() = default;
    constexpr SSimItemDesc(UInt32 inID, SInt32 inNameIndex, const UInt8* inName, UDataType inValue1,
                           UDataType inValue2, UDataType inValue3, UInt32 inSubItemMask)
        : itemID(inID), nameIndex(inNameIndex), value1(inValue1), value2(inValue2), value3(inValue3),
          subItemMask(inSubItemMask)
    {
        SetName(inName);
    }
    // Copies a length-prefixed name, cut to 63 characters; null or empty gives no name.
    constexpr void SetName(const UInt8* inName)
    {
        for (UInt8& byte : name)
            byte = 0;
        if (!inName)
            return;
        const UInt8 length = inName[0] > 63 ? 63 : inName[0];
        name[0] = length;
        for (UInt8 i = 1; i <= length; ++i)
            name[i] = inName[i];
    }
};
static_assert(sizeof(SSimItemDesc) == 100);

// The stored record of one custom output size (104 bytes, big-endian in a file): the
// descriptor (name index 0, width, height, units, sub-item mask 0) and the pour type.
struct SAdvItemDesc : SSimItemDesc {
    UInt32 pourType = 0;
};
static_assert(sizeof(SAdvItemDesc) == 104);
inline constexpr size_t kAdvItemDescSize = sizeof(SAdvItemDesc);

// The record as bytes, in the order they are stored: id, name index, name, width, height,
// units and its zero word, the sub-item mask, the pour type.
inline void CopyAdvItemDescBytes(const SAdvItemDesc& inRecord, UInt8 outBytes[kAdvItemDescSize])
{
    std::memcpy(outBytes, &inRecord, kAdvItemDescSize);
}
inline void CopyAdvItemDescFromBytes(const UInt8 inBytes[kAdvItemDescSize], SAdvItemDesc& outRecord)
{
    std::memcpy(&outRecord, inBytes, kAdvItemDescSize);
}
