// Text drawn in a rectangle with a justification, broken into lines at word boundaries (a
// return always breaks), in the port's font. Nothing is erased; lines that would start below
// the rectangle are not drawn.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class UTextDrawing {
public:
    // inJustification: teFlushDefault and teFlushLeft left, teCenter centred, teFlushRight
    // right. Without wrapping, the text is one line (returns still break it).
    static void DrawWithJustification(Ptr inText, SInt32 inLength, const Rect& inRect, SInt16 inJustification,
                                      Boolean inWrap = true);
};
