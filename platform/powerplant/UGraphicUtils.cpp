/*
 * Blends a colour over a rectangle by changing the current port's colours and pen for one
 * PaintRect; without a port it does nothing.
 */
#include "platform/powerplant/UGraphicUtils.h"

#include "platform/quickdraw/QuickDraw.h"

void UGraphicUtils::BlendGraphic(const Rect& inRect, const RGBColor& inOpColor, const RGBColor& inForeColor)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return;
    PenState savePen;
    GetPenState(&savePen);
    RGBColor saveFore, saveOp;
    GetForeColor(&saveFore);
    GetPortOpColor(port, &saveOp);

    OpColor(&inOpColor);
    RGBForeColor(&inForeColor);
    // PenNormal also resets the pen mode, so it must come before PenMode.
    PenNormal();
    PenMode(blend);
    PaintRect(&inRect);

    SetPortOpColor(port, &saveOp);
    RGBForeColor(&saveFore);
    SetPenState(&savePen);
}

void UGraphicUtils::BlendGraphic(const Rect& inRect, UInt16 inWeight, const RGBColor& inForeColor)
{
    BlendGraphic(inRect, RGBColor{inWeight, inWeight, inWeight}, inForeColor);
}
