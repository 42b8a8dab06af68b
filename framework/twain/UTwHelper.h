// Conversions of the TWAIN side: TW_FIX32 and floating point, TWAIN frames and QuickDraw
// rectangles, pixel counts and lengths at a resolution.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

class UTwHelper {
public:
    // Rounds to the nearest 1/65536, halves away from zero, on either side of zero.
    static TW_FIX32 FloatToFix32(float value);
    static float Fix32ToFloat(const TW_FIX32& value);

    // Each edge through Fix32ToFloat, truncated toward zero.
    static void TwFrameToRect(const TW_FRAME& frame, Rect& rect);
    static void RectToTwFrame(const Rect& rect, TW_FRAME& frame);

    // Lengths of a pixel count at a resolution (dpi); the resolution must not be 0.
    static TW_FIX32 PixelToInch(UInt32 pixels, UInt32 resolution);
    static TW_FIX32 PixelToCm(UInt32 pixels, UInt32 resolution);
    // Pixel counts truncate; a negative length gives 0.
    static UInt32 InchToPixel(TW_FIX32 inches, UInt32 resolution);
    static UInt32 CmToPixel(TW_FIX32 centimetres, UInt32 resolution);
};

// FloatToFix32 for initialising static tables of TW_FIX32 values.
TW_FIX32 ffx_(float value);
