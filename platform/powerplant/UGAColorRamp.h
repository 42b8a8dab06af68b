// The class library's grey ramp of the Appearance look: fourteen steps from white (0) to black
// (13), the colours its own drawing and the driver's panes use for faces, shadows and grids.
#pragma once

#include "platform/quickdraw/QDTypes.h"

enum : SInt16 {
    colorRamp_White = 0,
    colorRamp_Gray1 = 1,
    colorRamp_Gray2 = 2,
    colorRamp_Gray3 = 3,
    colorRamp_Gray4 = 4,
    colorRamp_Gray5 = 5,
    colorRamp_Gray6 = 6,
    colorRamp_Gray7 = 7,
    colorRamp_Gray8 = 8,
    colorRamp_Gray9 = 9,
    colorRamp_Gray10 = 10,
    colorRamp_Gray11 = 11,
    colorRamp_Gray12 = 12,
    colorRamp_Black = 13,
};

class UGAColorRamp {
public:
    // An index outside the ramp answers the nearer end.
    static RGBColor GetColor(SInt16 inColorIndex);
    static RGBColor GetBlackColor() { return GetColor(colorRamp_Black); }
    static RGBColor GetWhiteColor() { return GetColor(colorRamp_White); }
    // The same as a lightness step (0 white ... 13 black) of the ramp.
    static UInt16 GetGrayValue(SInt16 inColorIndex);
};
