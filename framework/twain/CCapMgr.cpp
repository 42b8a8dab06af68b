/*
 * Builds capability objects from table rows, owns them, and finds them by id with a linear search.
 * The static value and flag operations reach the current store through sCurrentCapMgr and go
 * straight to the capability's own value methods. On the way they convert between FIX32 and whole
 * numbers when only one of the two sides, caller or capability, uses FIX32.
 */
#include "framework/twain/CCapMgr.h"

#include "framework/twain/CCapArray.h"
#include "framework/twain/CCapEnum.h"
#include "framework/twain/CCapOneValue.h"
#include "framework/twain/CCapRange.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/CapExtendedOneValue.h"
#include "framework/twain/UTwHelper.h"

#include <cmath>
#include <cstring>
#include <memory>

CCapMgr* CCapMgr::sCurrentCapMgr = nullptr;

namespace {

struct CapabilityDeleter {
    void operator()(CCapability* cap) const { delete cap; }
};

// The word carries the bytes of a TW_FIX32 record as they lie in memory, so they are copied rather
// than computed. Fix32Word makes the opposite copy.
float Fix32Float(UInt32 word)
{
    TW_FIX32 fix;
    std::memcpy(&fix, &word, sizeof fix);
    return UTwHelper::Fix32ToFloat(fix);
}

UInt32 Fix32Word(float value)
{
    const TW_FIX32 fix = UTwHelper::FloatToFix32(value);
    UInt32 word;
    std::memcpy(&word, &fix, sizeof word);
    return word;
}

// Drops the fraction toward zero and keeps the sign in the word: -1.75 becomes -1, returned as
// 0xFFFFFFFF. The limits are tested first because converting an out-of-range float or a NaN to an
// integer is undefined. The upper test uses 2147483648 because a float cannot hold 2147483647.
UInt32 TruncateSigned(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0f)
        return 0x80000000u;
    if (value >= 2147483648.0f)
        return 0x7FFFFFFFu;
    return UInt32(SInt32(value));
}

// Like TruncateSigned but for an unsigned result: 2.9 gives 2, and a negative number or NaN gives
// 0.
UInt32 TruncateUnsigned(float value)
{
    if (std::isnan(value) || value < 0)
        return 0;
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return UInt32(value);
}

// The names give the direction of a read, from the capability's format to the caller's.
// SetCapValue moves the value the other way, so there kFix32ToWhole turns a whole number into
// FIX32.
enum class EConversion { kNone, kFix32ToWhole, kWholeToFix32 };

// Long items exchange pointers and are never converted.
EConversion ConversionFor(const CCapability& cap, SInt16 type)
{
    if (type == kCapNoType || CCapability::GetCapSize(cap.GetItemType()) > 4)
        return EConversion::kNone;
    const bool capIsFix = cap.GetItemType() == TWTY_FIX32;
    const bool callerIsFix = type == SInt16(TWTY_FIX32);
    if (capIsFix && !callerIsFix)
        return EConversion::kFix32ToWhole;
    if (!capIsFix && callerIsFix)
        return EConversion::kWholeToFix32;
    return EConversion::kNone;
}

// Separates two kinds of absence: without a store the result is null and callers fall back
// quietly, but a store that lacks the id throws TWCC_BADCAP.
CCapability* CurrentCapability(UInt32 id)
{
    CCapMgr* store = CCapMgr::GetCapMgr();
    return store ? store->GetCapability(id, true) : nullptr;
}

} // namespace

CCapMgr::CCapMgr()
{
    sCurrentCapMgr = this;
}

CCapMgr::~CCapMgr()
{
    // The store owns its capabilities, and array positions start at 1.
    const UInt32 count = GetCount();
    for (UInt32 i = 1; i <= count; ++i)
        delete (*this)[ArrayIndexT(i)];
    // A newer store may have taken over the pointer in the meantime; it must not be cleared by the
    // older one's end.
    if (sCurrentCapMgr == this)
        sCurrentCapMgr = nullptr;
}

CCapability* CCapMgr::GetCapability(UInt32 id, bool throwIfMissing) const
{
    const UInt32 count = GetCount();
    for (UInt32 i = 1; i <= count; ++i) {
        CCapability* cap = (*this)[ArrayIndexT(i)];
        if (cap->GetCapID() == id)
            return cap;
    }
    if (throwIfMissing)
        CTwException::Throw(TWRC_FAILURE, TWCC_BADCAP);
    return nullptr;
}

void CCapMgr::AddCapability(const SMakeCapParam& row)
{
    std::unique_ptr<CCapability, CapabilityDeleter> cap;
    switch (row.conType) {
    case TWON_ENUMERATION: {
        const auto& v = *static_cast<const SCapEnumValues*>(row.values);
        cap.reset(new CCapEnum(row.id, row.itemType, row.fixed, row.handler, v.items, v.count,
                               v.defaultIndex, v.currentIndex));
        break;
    }
    case TWON_ARRAY: {
        const auto& v = *static_cast<const SCapArrayValues*>(row.values);
        cap.reset(new CCapArray(row.id, row.itemType, row.fixed, row.handler, v.items, v.count));
        break;
    }
    case TWON_ONEVALUE: {
        // The item size picks the class. A TWTY_INT16 value (2 bytes) is read as a full UInt32
        // word from the row, while a TWTY_FRAME (16 bytes) is passed on as raw bytes with its
        // size.
        const UInt32 size = CCapability::GetCapSize(row.itemType);
        if (size <= 4) {
            UInt32 value;
            std::memcpy(&value, row.values, sizeof value);
            cap.reset(new CCapOneValue(row.id, row.itemType, row.fixed, row.handler, value));
        } else {
            cap.reset(new CapExtendedOneValue(row.id, row.itemType, row.fixed, row.handler,
                                              row.values, size));
        }
        break;
    }
    case TWON_RANGE: {
        const auto& v = *static_cast<const SCapRangeValues*>(row.values);
        cap.reset(new CCapRange(row.id, row.itemType, row.fixed, row.handler, v.maxValue,
                                v.minValue, v.step, v.defaultValue, v.currentValue));
        break;
    }
    default:
        // A row with another container type is skipped without an error.
        return;
    }
    // Ownership is given up only after the array has the pointer, so an exception from AddItem
    // still deletes the new capability.
    AddItem(cap.get());
    cap.release();
}

void CCapMgr::MakeCapability(const SMakeCapParam* rows, UInt32 count)
{
    for (UInt32 i = 0; i < count; ++i) {
        try {
            AddCapability(rows[i]);
        } catch (...) {
            // Whatever was thrown, including std::bad_alloc from CCapability::operator new,
            // reaches the caller as this one error.
            CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
        }
    }
}

CapValue CCapMgr::GetCapValue(UInt32 id, SInt16 type)
{
    CCapability* cap = CurrentCapability(id);
    if (!cap)
        return 0;
    const CapValue value = cap->GetCurrentValue();
    switch (ConversionFor(*cap, type)) {
    case EConversion::kFix32ToWhole:
        // A FIX32 value of 3.75 read with an integer type answers 3.
        return TruncateSigned(Fix32Float(UInt32(value)));
    case EConversion::kWholeToFix32:
        return Fix32Word(float(UInt32(value)));
    case EConversion::kNone:
        break;
    }
    return value;
}

void CCapMgr::SetCapValue(UInt32 id, CapValue value, SInt16 type)
{
    CCapability* cap = CurrentCapability(id);
    if (!cap)
        return;
    switch (ConversionFor(*cap, type)) {
    case EConversion::kFix32ToWhole:
        value = Fix32Word(float(UInt32(value)));
        break;
    case EConversion::kWholeToFix32:
        value = TruncateUnsigned(Fix32Float(UInt32(value)));
        break;
    case EConversion::kNone:
        break;
    }
    // The capability may still refuse: CCapEnum throws TWCC_BADVALUE for a word not in its list,
    // whereas CCapRange stores it unchecked and CCapArray ignores it.
    cap->SetCurrentValue(value);
}

CapValue CCapMgr::GetCapDefaultValue(UInt32 id, SInt16 type)
{
    CCapability* cap = CurrentCapability(id);
    if (!cap)
        return 0;
    const CapValue value = cap->GetDefaultValue();
    switch (ConversionFor(*cap, type)) {
    case EConversion::kFix32ToWhole:
        return TruncateUnsigned(Fix32Float(UInt32(value)));
    case EConversion::kWholeToFix32:
        return Fix32Word(float(UInt32(value)));
    case EConversion::kNone:
        break;
    }
    return value;
}

void CCapMgr::SetAppSettingFlag(UInt32 id, UInt8 flag)
{
    if (CCapability* cap = CurrentCapability(id))
        cap->SetApplicationSettingFlag(flag);
}

UInt8 CCapMgr::GetAppSettingFlag(UInt32 id)
{
    CCapability* cap = CurrentCapability(id);
    return cap ? cap->GetApplicationSettingFlag() : 0;
}
