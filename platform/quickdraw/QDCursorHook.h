// The display hears of every change of the cursor through one hook (null removes it). It is
// called on the changing thread, outside the cursor's lock.
#pragma once

#include "platform/quickdraw/QDCursors.h"

struct QDShownCursor {
    bool hidden = false;     // HideCursor's level is above zero
    bool isTheme = false;    // a theme cursor (themeCursor), else the image (the arrow included)
    ThemeCursor themeCursor = kThemeArrowCursor;
    Cursor image{};
};
using QDCursorHook = void (*)(const QDShownCursor& cursor);
void QDSetCursorHook(QDCursorHook hook);
