// The capabilities the simple page reads and writes.
#pragma once

#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/ValueLists.h"
#include "platform/twain/TWAIN.h"

namespace simplecaps {

inline constexpr UInt32 kColorMode = 0x8001;
inline constexpr UInt32 kScale = 0x801C;
inline constexpr UInt32 kFilmType = 0x8067;
inline constexpr UInt32 kFilmSize = 0x8068;
inline constexpr UInt32 kFlatbedColorMode = 0x8075;
inline constexpr UInt32 kDescreen = 0x8417;
inline constexpr UInt32 kUnsharp = 0x8418;
inline constexpr UInt32 kLightPath = ICAP_LIGHTPATH;
inline constexpr UInt32 kNegativeFilm = ICAP_AUTOBRIGHT;

inline UInt32 Get(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }
inline void Set(UInt32 inID, UInt32 inValue) { CCapMgr::SetCapValue(inID, inValue, kCapNoType); }

// The advanced page's image-source entry of the light path and film type: the glass, or the
// film entry of the film type.
inline long AdvancedImageSourceIndex()
{
    long index = sImageSourceItems.GetIndex(Get(kLightPath));
    if (Get(kLightPath) == 1) {
        const SInt32 film = sFilmTypeItems.GetIndex(Get(kFilmType));
        index = film > 0 ? index + film - 1 : index;
    }
    return index;
}

}  // namespace simplecaps
