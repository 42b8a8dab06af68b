// Pens, colours, shapes, regions, polygons and bit transfers in the current port.
#pragma once

#include "platform/quickdraw/QDTypes.h"

// Pen.
void GetPen(Point* pt);
void GetPenState(PenState* pnState);
// Puts back location, size, mode and pattern as one unit. HidePen's level is not part of a
// PenState, so a saved state cannot undo an unbalanced HidePen.
void SetPenState(const PenState* pnState);
void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);
void PenPat(const Pattern* pat);
// Returns size to 1 by 1, mode to patCopy and the pattern to black; the pen's location and
// HidePen's level stay as they are.
void PenNormal();
// Calls nest through the port's pnVis, which starts at 0, and drawing shows only while it is not
// negative: two HidePen calls need two ShowPen calls.
void HidePen();
void ShowPen();
void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
// The pen hangs below and to the right of its location. With a pen 3 wide and 2 high, a line from
// h 10 to h 20 at v 10 inks h 10 to 22 and v 10 to 11.
void LineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);
void BackPat(const Pattern* pat);
// 'PAT ' and 'PAT#' resources; list 0 is the system list (black, greys, white) built in.
using PatHandle = Pattern**;
PatHandle GetPattern(SInt16 patternID);
// The index counts from 1, not 0.
void GetIndPattern(Pattern* thePattern, SInt16 patternListID, SInt16 index);

// Colours.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(SInt32 color);
void BackColor(SInt32 color);
void OpColor(const RGBColor* color);
void HiliteColor(const RGBColor* color);
void GetCPixel(SInt16 h, SInt16 v, RGBColor* cPix);
void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix);
Boolean GetPixel(SInt16 h, SInt16 v);

// Clipping.
void ClipRect(const Rect* r);
// Copies the clip into rgn, so the handle must already exist, for example from NewRgn.
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);

// Rectangles (pure geometry).
void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
// Moves each side, so the width changes by twice dh: a rectangle 10 wide inset by 3 is left 4
// wide. Negative amounts grow it.
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// Rectangles that merely share an edge do not intersect; the result is then false and dstRect is
// empty.
Boolean SectRect(const Rect* src1, const Rect* src2, Rect* dstRect);
void UnionRect(const Rect* src1, const Rect* src2, Rect* dstRect);
Boolean EqualRect(const Rect* rect1, const Rect* rect2);
Boolean EmptyRect(const Rect* r);
Boolean PtInRect(Point pt, const Rect* r);
void Pt2Rect(Point pt1, Point pt2, Rect* dstRect);
// The angle is relative to the rectangle's shape: 45 points through the top right corner even when
// the rectangle is not square.
void PtToAngle(const Rect* r, Point pt, SInt16* angle);
void SetPt(Point* pt, SInt16 h, SInt16 v);
Boolean EqualPt(Point pt1, Point pt2);
void AddPt(Point src, Point* dst);
// Takes src away from dst and leaves the result in dst, so the order of the arguments matters.
void SubPt(Point src, Point* dst);
// Scales by the ratio of the two rectangles: h 5 in a source spanning 0 to 10 becomes 110 in a
// destination spanning 100 to 120.
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);

// Shapes.
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
// While OpenRgn records, a framed shape toggles the gathered area, so an oval framed inside
// another one cuts a hole.
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void EraseRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void InvertRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void FillRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight, const Pattern* pat);
// Angles in degrees clockwise from twelve o'clock.
void FrameArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void PaintArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void EraseArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void InvertArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void FillArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle, const Pattern* pat);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

// Polygons: the lines drawn between OpenPoly and ClosePoly.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv);

// Regions. Damaged region handles leave the area alone and set QDError to badRgnDataErr.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OpenRgn();
// Recorded lines are filled by the even-odd rule and joined with the framed shapes; dstRgn must
// already exist.
void CloseRgn(RgnHandle dstRgn);
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
// Keeps what is in A but not in B, so swapping the sources changes the result.
void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB);
Boolean EmptyRgn(RgnHandle rgn);
Boolean IsRegionRectangular(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);
// Black pixels of a BitMap or PixMap (any non-white pixel) become the region.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);

// Bit transfers. Source and destination are a BitMap or a PixMap (high bit of rowBytes).
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);
// Grey levels in the mask blend source and destination, where CopyMask only selects whole pixels.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                  RgnHandle maskRgn);
// Positive amounts move the pixels right and down. Scrolling by dv -10 uncovers the bottom 10
// rows, which get the background pattern and become updateRgn.
void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn);
