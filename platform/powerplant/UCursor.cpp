/*
 * Sets the cursor from the arrow, a cursor resource or a theme cursor; when a resource or theme
 * cursor can't be had, the arrow replaces whatever was showing.
 */
#include "platform/powerplant/UCursor.h"

void UCursor::SetArrow()
{
    Cursor arrow;
    ::SetCursor(GetQDGlobalsArrow(&arrow));
}

void UCursor::SetIBeam()
{
    SetTheCursor(iBeamCursor);
}

void UCursor::SetCross()
{
    SetTheCursor(crossCursor);
}

void UCursor::SetWatch()
{
    SetTheCursor(watchCursor);
}

void UCursor::SetTheCursor(ResIDT inCursorID)
{
    CursHandle cursor = ::GetCursor(inCursorID);
    // The second test covers a purged resource, whose handle is valid but holds a nil pointer.
    if (cursor && *cursor)
        ::SetCursor(*cursor);
    else
        SetArrow();
}

void UCursor::SetThemeCursor(ThemeCursor inCursor)
{
    if (::SetThemeCursor(inCursor) != noErr)
        SetArrow();
}
