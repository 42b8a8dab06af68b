// Setting the cursor: the arrow, a cursor resource of the current resource chain, or a theme
// cursor. A missing cursor resource leaves the arrow.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QDCursors.h"

class UCursor {
public:
    static void SetArrow();
    static void SetIBeam();
    static void SetCross();
    static void SetWatch();
    static void SetTheCursor(ResIDT inCursorID);
    static void SetThemeCursor(ThemeCursor inCursor);
};
