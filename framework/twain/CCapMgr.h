// The capability store: one capability object per row of the capability table, in table
// order. Besides the client's capability operations it is the framework's settings record:
// GetCapValue and SetCapValue work on the one current store, bypassing handlers and the fixed
// flag, and do nothing (answer 0) when there is no store.
#pragma once

#include "framework/twain/CCapability.h"
#include "platform/powerplant/TArray.h"

// One row of the capability table. values points to the row's storage: a UInt32 for a short
// one value, the item's bytes for a longer one, or one of the records below.
struct SMakeCapParam {
    UInt32 id;
    UInt16 conType;
    UInt16 itemType;
    const void* values;
    UInt8 fixed;
    CapHandlerProc handler;
};

struct SCapArrayValues {
    UInt32 count;
    const UInt32* items;
};

struct SCapEnumValues {
    UInt32 count;
    UInt32 defaultIndex;
    UInt32 currentIndex;
    const UInt32* items;
};

struct SCapRangeValues {
    UInt32 maxValue;
    UInt32 minValue;
    UInt32 step;
    UInt32 defaultValue;
    UInt32 currentValue;
};

// The caller's item type in the value operations: kCapNoType passes words unchanged.
constexpr SInt16 kCapNoType = -1;

class CCapMgr : public TArray<CCapability*> {
public:
    // Becomes the current store.
    CCapMgr();
    ~CCapMgr() override;
    CCapMgr(const CCapMgr&) = delete;
    CCapMgr& operator=(const CCapMgr&) = delete;

    static CCapMgr* GetCapMgr() { return sCurrentCapMgr; }

    // The first capability with the id; missing: null, or TWRC_FAILURE / TWCC_BADCAP.
    CCapability* GetCapability(UInt32 id, bool throwIfMissing) const;
    void AddCapability(const SMakeCapParam& row);
    // Adds the rows in order; a failing row throws TWRC_FAILURE / TWCC_LOWMEMORY and keeps the
    // rows before it.
    void MakeCapability(const SMakeCapParam* rows, UInt32 count);

    // A FIX32 capability read or written with an integer type works in whole numbers, an
    // integer capability read or written as TWTY_FIX32 in FIX32; long items exchange pointers.
    static CapValue GetCapValue(UInt32 id, SInt16 type);
    static void SetCapValue(UInt32 id, CapValue value, SInt16 type);
    static CapValue GetCapDefaultValue(UInt32 id, SInt16 type);
    static void SetAppSettingFlag(UInt32 id, UInt8 flag);
    static UInt8 GetAppSettingFlag(UInt32 id);

private:
    static CCapMgr* sCurrentCapMgr;
};
