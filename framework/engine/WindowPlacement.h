// Keeping the driver's windows on the main screen when they are shown.
#pragma once

#include "platform/core/MacTypes.h"

class LWindow;

// Pulls the window's content (title bar included) inside the main screen's available bounds.
// The position tried is *left/*top when both are given and non-zero, else the window's own;
// the top-left corner wins when the window is larger than the screen. Moves the window there
// when move is set and writes the final position back through the pointers that are not null.
void MoveWindowInsertInScreen(LWindow* window, SInt16* left, SInt16* top, bool move);
