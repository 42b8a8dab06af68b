// Reading the capability store the way the scan set-up does: whole numbers, floating-point
// values of TW_FIX32 capabilities, and whether the client set a capability itself.
#pragma once

#include "framework/twain/CCapMgr.h"
#include "framework/twain/UTwHelper.h"

#include <cstring>

namespace caps {

inline UInt32 U32(UInt32 id) { return UInt32(CCapMgr::GetCapValue(id, TWTY_UINT32)); }
inline SInt32 S32(UInt32 id) { return SInt32(UInt32(CCapMgr::GetCapValue(id, TWTY_INT32))); }
inline UInt32 Raw(UInt32 id) { return UInt32(CCapMgr::GetCapValue(id, kCapNoType)); }

// A capability of double items (the scan area's edges): 0 when it is missing.
inline double Double(UInt32 id)
{
    const auto* value = reinterpret_cast<const double*>(CCapMgr::GetCapValue(id, kCapNoType));
    return value ? *value : 0.0;
}

// A TW_FIX32 capability's value.
inline float Float(UInt32 id)
{
    const UInt32 word = UInt32(CCapMgr::GetCapValue(id, TWTY_FIX32));
    TW_FIX32 fix;
    std::memcpy(&fix, &word, sizeof fix);
    return UTwHelper::Fix32ToFloat(fix);
}

inline void SetRaw(UInt32 id, UInt32 value) { CCapMgr::SetCapValue(id, CapValue(value), kCapNoType); }
inline void SetFloat(UInt32 id, float value)
{
    const TW_FIX32 fix = UTwHelper::FloatToFix32(value);
    UInt32 word = 0;
    std::memcpy(&word, &fix, sizeof word);
    CCapMgr::SetCapValue(id, CapValue(word), TWTY_FIX32);
}
inline bool SetByClient(UInt32 id) { return CCapMgr::GetAppSettingFlag(id) != 0; }

} // namespace caps
