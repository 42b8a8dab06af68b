// A 256-entry curve painted on small plotting areas pixel by pixel: one pixel a column, with
// vertical runs where the curve climbs or falls, so a steep curve stays connected without the
// polyline's doubled pixels. Points are device positions, one per entry, in order of input.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

void PaintCurveStairs(const Point* inPoints, int inCount);
// A polyline through the points on areas of 256 pixels or more, else the stairs.
void PaintCurve(const Point* inPoints, int inCount, bool inLargeArea);
