/*
 * Moves the driver's settings between the capability store and a flat byte record, driven by
 * tables that give a field's offset, capability and kind. Saving fills the record in host order,
 * and a swap with toBig set then turns it into file order; loading needs the opposite swap done
 * first, because values are checked and set as host words. A word that its capability refuses is
 * passed over and loading goes on. No function here is given the record's length, so the caller
 * supplies a buffer that covers the furthest field of the table.
 */
#include "framework/twain/SettingsRecord.h"

#include "framework/twain/CCapEnum.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CCapRange.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/UTwHelper.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace {

using K = ESettingsField;

// The name follows a 2-byte volume and a 4-byte parent; 6 + 64 bytes of name make
// kFSSpecRecordSize, 70.
constexpr UInt32 kFSSpecNameOffset = 6;
// 512 + the 128-byte header make kProfileRecordSize, 640.
constexpr UInt32 kProfileHeaderOffset = 512;

float RawToFloat(UInt32 word)
{
    // The bits are copied, not converted. On a little-endian host 1.5 is whole 1 and fraction
    // 0x8000, which read as one word is 0x80000001, so raw words cannot be compared as numbers.
    TW_FIX32 fix;
    std::memcpy(&fix, &word, sizeof fix);
    return UTwHelper::Fix32ToFloat(fix);
}

// Whether the capability allows the raw value: an item of an enumeration, inside a range, 0 or
// 1 for a Boolean one value; any value otherwise.
bool IsAllowed(CCapability& cap, UInt32 value)
{
    if (auto* range = dynamic_cast<CCapRange*>(&cap)) {
        if (cap.GetItemType() == TWTY_FIX32) {
            const float v = RawToFloat(value);
            return v >= RawToFloat(range->GetMinValue()) && v <= RawToFloat(range->GetMaxValue());
        }
        // Signed, so that a stored 0xFFFFFC18 counts as -1000 and not as a huge positive value.
        // Only the ends are checked here, not the step.
        return SInt32(value) >= SInt32(range->GetMinValue()) && SInt32(value) <= SInt32(range->GetMaxValue());
    }
    if (dynamic_cast<CCapEnum*>(&cap))
        return true;  // its SetCurrentValue refuses a value that is not an item
    if (cap.GetItemType() == TWTY_BOOL)
        return value <= 1;
    return true;
}

void LoadWord(UInt32 id, UInt32 value)
{
    CCapMgr* store = CCapMgr::GetCapMgr();
    CCapability* cap = store ? store->GetCapability(id, false) : nullptr;
    if (!cap || !IsAllowed(*cap, value))
        return;
    // Caught field by field, so one refused value does not stop the fields after it from loading.
    try {
        CCapMgr::SetCapValue(id, value, kCapNoType);
    } catch (const CTwException&) {
        // Not one of the enumeration's items: the default stays.
    }
}

} // namespace

// clang-format off
const SSettingsField sBaseSettingsFields[] = {
    {8, 0x8001, K::kWord}, {12, ICAP_XRESOLUTION, K::kFix32}, {16, ICAP_YRESOLUTION, K::kFix32},
    {20, ICAP_SUPPORTEDSIZES, K::kWord}, {24, 0x8023, K::kWord}, {28, 0x8417, K::kWord},
    {32, 0x8418, K::kWord}, {36, 0x8012, K::kWord}, {40, 0x8013, K::kWord}, {44, 0x8020, K::kWord},
    {48, 0x802F, K::kWord}, {52, 0x800E, K::kWord}, {56, 0x800F, K::kWord}, {60, 0x8010, K::kWord},
    {64, 0x8011, K::kWord}, {68, 0x801A, K::kWord}, {72, 0x8014, K::kWord},
    {76, ICAP_THRESHOLD, K::kFix32}, {80, ICAP_LIGHTPATH, K::kWord}, {84, ICAP_AUTOBRIGHT, K::kWord},
    {88, 0x801B, K::kWord}, {92, 0x8021, K::kWord}, {96, 0x8022, K::kWord}, {100, 0x8032, K::kWord},
    {104, 0x801E, K::kWord}, {108, 0x801F, K::kWord}, {112, 0x841D, K::kWord}, {116, 0x841E, K::kWord},
    {124, 0x8424, K::kWord}, {128, 0x8025, K::kWord}, {132, 0x8026, K::kFSSpec},
    {204, 0x8027, K::kWord}, {278, 0x8028, K::kFSSpec}, {348, 0x802C, K::kWord},
    {352, 0x802D, K::kProfile}, {992, 0x802E, K::kProfile}, {1640, 0x8084, K::kWord},
    {1644, 0x8085, K::kWord}, {1648, 0x8087, K::kWord}, {1652, 0x8089, K::kWord},
    {1656, 0x808A, K::kWord},
};
// Fields abut: the profile at 1708 takes 640 bytes up to 2348, and the last word at 2992 ends at
// 2996, kSettingsFilmSize.
const SSettingsField sFilmSettingsFields[] = {
    {1664, 0x8067, K::kWord}, {1668, 0x8068, K::kWord}, {1672, 0x8069, K::kWord},
    {1676, 0x807C, K::kWord}, {1680, 0x806A, K::kWord}, {1684, 0x806C, K::kWord},
    {1688, 0x806D, K::kWord}, {1692, 0x8076, K::kWord}, {1696, 0x8077, K::kWord},
    {1700, 0x8075, K::kWord}, {1704, 0x807F, K::kWord}, {1708, 0x8081, K::kProfile},
    {2348, 0x8082, K::kProfile}, {2988, 0x8033, K::kWord}, {2992, 0x8088, K::kWord},
};
// clang-format on
const size_t sNumOfBaseSettingsFields = std::size(sBaseSettingsFields);
const size_t sNumOfFilmSettingsFields = std::size(sFilmSettingsFields);

UInt32 ReadHostWord(const UInt8* at)
{
    // Copied bytewise because a field need not be aligned: the file record at 132 has its parent
    // at 134.
    UInt32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteHostWord(UInt8* at, UInt32 value) { std::memcpy(at, &value, sizeof value); }

void SwapWord(UInt8* at) { WriteHostWord(at, __builtin_bswap32(ReadHostWord(at))); }

void SwapHalf(UInt8* at) { std::swap(at[0], at[1]); }

bool IsLeafFileName(const UInt8* name)
{
    const UInt8 length = name[0];
    // 63 characters and the length byte fill the 64-byte name field, so the loop below stays
    // inside it.
    if (length == 0 || length > 63)
        return false;
    if ((length == 1 && name[1] == '.') || (length == 2 && name[1] == '.' && name[2] == '.'))
        return false;
    for (UInt8 i = 1; i <= length; ++i)
        if (name[i] == '/' || name[i] == ':' || name[i] == 0)
            return false;
    return true;
}

void SaveSettingsFields(UInt8* record, const SSettingsField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SSettingsField& f = fields[i];
        const CapValue value = CCapMgr::GetCapValue(f.capability, kCapNoType);
        switch (f.kind) {
        case K::kWord:
        case K::kFix32:
            WriteHostWord(record + f.offset, UInt32(value));
            break;
        case K::kFSSpec:
        case K::kProfile: {
            const UInt32 size = f.kind == K::kFSSpec ? kFSSpecRecordSize : kProfileRecordSize;
            // For these kinds the value is the address of the data. With a null one the record
            // keeps the bytes it had, so a caller who needs zeros there clears the record first.
            if (value)
                std::memcpy(record + f.offset, reinterpret_cast<const void*>(value), size);
            break;
        }
        }
    }
}

void LoadSettingsFields(const UInt8* record, const SSettingsField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SSettingsField& f = fields[i];
        const UInt8* at = record + f.offset;
        switch (f.kind) {
        case K::kWord:
        case K::kFix32:
            LoadWord(f.capability, ReadHostWord(at));
            break;
        case K::kFSSpec:
            // A folder is named by its parent and its own name; an empty name never comes from a
            // save, so it stays refused like any other name that is not a leaf.
            if (IsLeafFileName(at + kFSSpecNameOffset))
                CCapMgr::SetCapValue(f.capability, CapValue(at), kCapNoType);
            break;
        case K::kProfile:
            if (IsLeafFileName(at))
                CCapMgr::SetCapValue(f.capability, CapValue(at), kCapNoType);
            break;
        }
    }
}

void SwapSettingsFields(UInt8* record, const SSettingsField* fields, size_t count, bool toBig)
{
    for (size_t i = 0; i < count; ++i) {
        UInt8* at = record + fields[i].offset;
        switch (fields[i].kind) {
        case K::kWord:
            SwapWord(at);
            break;
        case K::kFix32:
            // The halves are swapped apart to keep the whole part first: 300 goes from 2C 01 00 00
            // to 01 2C 00 00. A full reversal would trade whole part and fraction.
            SwapHalf(at);
            SwapHalf(at + 2);
            break;
        case K::kFSSpec:
            SwapHalf(at);
            SwapWord(at + 2);
            break;
        case K::kProfile:
            SwapProfileHeader(at + kProfileHeaderOffset, toBig);
            break;
        }
    }
}

void SwapProfileHeader(UInt8* header, bool toBig)
{
    // The version picks the list of fields and is itself swapped with them, so it is read first
    // and brought to host order when the header comes from the file.
    UInt32 version = ReadHostWord(header + 8);
    if (!toBig)
        version = __builtin_bswap32(version);
    if (version == 0x02000000 || version == 0x04000000) {
        for (UInt32 offset : {0, 4, 8, 12, 16, 20, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80})
            SwapWord(header + offset);
        // Zero bytes read the same in both orders, so the date at 24 to 35 needs no swap.
        std::memset(header + 24, 0, 12);
    } else if (version == 0x00000100) {
        for (UInt32 offset = 0; offset <= 48; offset += 4)
            SwapWord(header + offset);
        for (UInt32 offset = 52; offset < 64; offset += 2)
            SwapHalf(header + offset);
    } else {
        for (UInt32 offset : {0, 4, 8, 20, 24, 28, 32})
            SwapWord(header + offset);
    }
}
