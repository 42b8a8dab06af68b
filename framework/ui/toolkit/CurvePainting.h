// A 256-entry curve painted on small plotting areas pixel by pixel: one pixel a column, with
// vertical runs where the curve climbs or falls, so a steep curve stays connected without the
// polyline's doubled pixels. Points are device positions, one per entry, in order of input.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

class LPane;

void PaintCurveStairs(const Point* inPoints, int inCount);
// A polyline through the points on areas of 256 pixels or more, else the stairs.
void PaintCurve(const Point* inPoints, int inCount, bool inLargeArea);

// The plot's well: a bevelled border while the pane is active and enabled (else erased in the
// enclosing view's colours), the frame inset by 1 framed, and the inside (inset by 2) painted
// in the grey-ramp colour.
void DrawPlotWell(LPane* inPane, const Rect& inFrame, bool inLively, SInt16 inInsideRamp);
// Three horizontal and three vertical lines at 37, 74 and 111 pixels into the inside.
void DrawPlotGrid(const Rect& inInside);
void SetRampColor(SInt16 inRampIndex);
