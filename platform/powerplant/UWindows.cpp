/*
 * Centres one rectangle on another and fetches a window's content or structure bounds.
 */
#include "platform/powerplant/UWindows.h"

void UWindows::CenterBoundsOnRect(Rect& ioBounds, const Rect& inRect)
{
    SInt32 width = ioBounds.right - ioBounds.left;
    SInt32 height = ioBounds.bottom - ioBounds.top;
    // Bounds 40 wide in a rectangle from 0 to 100 start at 30; bounds 140 wide start at -20 and
    // stick out equally on both sides.
    SInt32 left = inRect.left + ((inRect.right - inRect.left) - width) / 2;
    SInt32 top = inRect.top + ((inRect.bottom - inRect.top) - height) / 2;
    ioBounds = Rect{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
}

Rect UWindows::GetWindowContentRect(WindowRef inWindow)
{
    // The result stays an empty rectangle if the call fills nothing in.
    Rect r{0, 0, 0, 0};
    GetWindowBounds(inWindow, kWindowContentRgn, &r);
    return r;
}

Rect UWindows::GetWindowStructureRect(WindowRef inWindow)
{
    Rect r{0, 0, 0, 0};
    GetWindowBounds(inWindow, kWindowStructureRgn, &r);
    return r;
}
