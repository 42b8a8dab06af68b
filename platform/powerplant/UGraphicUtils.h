// Drawing helpers of the class library: blending a colour over what a rectangle already shows.
#pragma once

#include "platform/quickdraw/QDTypes.h"

class UGraphicUtils {
public:
    // Paints the rectangle (local coordinates of the current port) in inForeColor with QuickDraw's
    // blend mode and inOpColor as the weight of each channel: every pixel becomes
    // fore x weight / 65535 + old x (65535 - weight) / 65535. The port's pen, fore colour and
    // op colour are put back afterwards.
    static void BlendGraphic(const Rect& inRect, const RGBColor& inOpColor, const RGBColor& inForeColor);
    // The same with a grey weight.
    static void BlendGraphic(const Rect& inRect, UInt16 inWeight, const RGBColor& inForeColor);
};
