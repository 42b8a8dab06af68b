// One line of a title in a box, in the port's font and fore colour, left, centred or right
// (teFlushLeft, teCenter, teFlushRight), as the Appearance Manager draws a theme text box in the
// current port's font. (The stand-in's DrawThemeTextBox always takes the theme's text colour,
// which would lose the colours the tabs and buttons give their titles.)
#pragma once

#include "platform/quickdraw/QuickDraw.h"

void DrawTitleInBox(ConstStr255Param inTitle, const Rect& inBox, SInt16 inJustification);
// The width and height (ascent plus descent) of the title in the port's font.
Point MeasureTitle(ConstStr255Param inTitle);
