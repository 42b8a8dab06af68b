#include "platform/powerplant/UGAColorRamp.h"

namespace {

// Even steps of 0x1111 except that 6666 and 3333 are left out, so that the darkest greys keep
// enough contrast against black for shadows.
constexpr UInt16 kRamp[14] = {0xFFFF, 0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB, 0xAAAA, 0x9999,
                              0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111, 0x0000};

}  // namespace

UInt16 UGAColorRamp::GetGrayValue(SInt16 inColorIndex)
{
    if (inColorIndex < colorRamp_White)
        inColorIndex = colorRamp_White;
    if (inColorIndex > colorRamp_Black)
        inColorIndex = colorRamp_Black;
    return kRamp[inColorIndex];
}

RGBColor UGAColorRamp::GetColor(SInt16 inColorIndex)
{
    UInt16 v = GetGrayValue(inColorIndex);
    return RGBColor{v, v, v};
}
