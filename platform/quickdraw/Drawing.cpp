// Drawing in the current port: pens, colours, clipping, shapes through the bottlenecks.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictRecording.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#endif

#include <algorithm>
#include <cstring>

namespace qd {

// The overlap of the clip region, the visible region and the pixel map's bounds. The bounds matter
// for memory as well as looks: FillArea and InvertArea write the spans they get without testing
// each pixel. A region that cannot be read gives an empty area, so nothing is drawn.
RegionShape DrawableArea(const GrafPort* port)
{
    RegionShape clip, vis;
    if (!ReadRegion(port->clipRgn, clip) || !ReadRegion(port->visRgn, vis))
        return {};
    const PixMap& pm = **port->portPixMap;
    RegionShape area = RegionShape::Combine(clip, vis, AreaOp::Sect);
    return RegionShape::Combine(area, RegionShape::FromRect(pm.bounds), AreaOp::Sect);
}

// The bounding box of the drawable area, used to limit how much of a shape is worked out. It can
// cover more than the area itself when the clip is not a rectangle, which is why FillArea cuts
// with the real area again.
Reach DrawableReach(const GrafPort* port)
{
    RegionShape area = DrawableArea(port);
    if (area.IsEmpty())
        return {0, 0, 0, 0};
    Rect b = area.Bounds();
    return {b.top, b.left, b.bottom, b.right};
}

// The common end of the pen, paint, erase and fill paths. The pattern is anchored to the top left
// of the pixel map's bounds and not to the shape, so two shapes filled side by side join without a
// seam.
void FillArea(GrafPort* port, const RegionShape& area, const Pattern& pat, SInt16 mode)
{
    RegionShape target = RegionShape::Combine(area, DrawableArea(port), AreaOp::Sect);
    if (target.IsEmpty())
        return;
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!dst.Valid())
        return;
    DrawColors colors = DrawColors::Of(port);
    const Rect& b = dst.Bounds();
    // The dither flag is taken off just for the test below; ApplyMode still gets the mode as
    // given.
    const SInt16 base = SInt16(mode & ~ditherCopy);
    // The low two bits of a classic transfer mode name the operation, and zero is copy. patCopy is
    // 8 and takes this path; patOr is 9 and does not. Modes of 32 and up are arithmetic and may
    // need the old pixel.
    if (base < 32 && base != grayishTextOr && (base & 3) == srcCopy) {
        // The copy modes do not read what is there: one value for each pattern bit.
        const uint32_t raw[2] = {ApplyMode(mode, {}, true, false, dst, 0, colors),
                                 ApplyMode(mode, {}, true, true, dst, 0, colors)};
        target.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
            UInt8 row = pat.pat[(y - b.top) & 7];
            // The leftmost pixel takes the high bit. At 10 pixels from the left edge, 10 & 7 is 2,
            // so bit 5 of the row is used.
            for (int32_t x = l; x < r; ++x)
                dst.SetRaw(x, y, raw[(row >> (7 - ((x - b.left) & 7))) & 1]);
        });
        MarkDirty(port);
        return;
    }
    // Here the result depends on the pixel already there, so each one is read and combined in
    // turn.
    target.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
        UInt8 row = pat.pat[(y - b.top) & 7];
        for (int32_t x = l; x < r; ++x) {
            bool bit = (row >> (7 - ((x - b.left) & 7))) & 1;
            dst.SetRaw(x, y, ApplyMode(mode, {}, true, bit, dst, dst.Raw(x, y), colors));
        }
    });
    MarkDirty(port);
}

// Ignores pen, pattern and colours. Because it is an exclusive or with a fixed mask, inverting the
// same area twice brings back the first pixels.
void InvertArea(GrafPort* port, const RegionShape& area)
{
    RegionShape target = RegionShape::Combine(area, DrawableArea(port), AreaOp::Sect);
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (target.IsEmpty() || !dst.Valid())
        return;
    uint32_t mask = dst.InvertMask();
    target.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
        for (int32_t x = l; x < r; ++x) dst.SetRaw(x, y, dst.Raw(x, y) ^ mask);
    });
    MarkDirty(port);
}

std::vector<Point> PolyPoints(PolyHandle poly)
{
    std::vector<Point> pts;
    if (!ValidPoly(poly))
        return pts;
    // The header takes 10 bytes, two for the size and eight for the box, and each point takes 4. A
    // polySize of 26 therefore means 4 points.
    int count = ((**poly).polySize - 10) / 4;
    for (int i = 0; i < count; ++i) pts.push_back((**poly).polyPoints[i]);
    return pts;
}

// The handle is checked before it is followed. After that polySize must be the header plus whole
// points and must fit in the block: 26 passes, 27 does not. PolyPoints and OffsetPoly count on
// this before they index the points.
bool ValidPoly(PolyHandle poly)
{
    Handle h = reinterpret_cast<Handle>(poly);
    if (!h || !IsValidHandle(h) || !*h || GetHandleSize(h) < 10)
        return false;
    SInt16 size = (**poly).polySize;
    return size >= 10 && (size - 10) % 4 == 0 && size <= GetHandleSize(h);
}

namespace {

// The verbs on an area; frames are drawn from the frame area given.
void DrawVerb(GrafPort* port, GrafVerb verb, const RegionShape& area, const RegionShape& frameArea)
{
    switch (verb) {
    case kQDGrafVerbFrame:
        // Comes before the pen test and gets the whole shape, so a frame drawn with a hidden pen
        // still reaches a region being defined.
        RecordFrame(port, area);
        if (port->pnVis >= 0) FillArea(port, frameArea, port->pnPat, port->pnMode);
        break;
    case kQDGrafVerbPaint:
        // Frame and paint use the pen and so respect pnVis; erase, invert and fill go ahead
        // whatever its value.
        if (port->pnVis >= 0) FillArea(port, area, port->pnPat, port->pnMode);
        break;
    case kQDGrafVerbErase: FillArea(port, area, port->bkPat, patCopy); break;
    case kQDGrafVerbInvert: InvertArea(port, area); break;
    case kQDGrafVerbFill: FillArea(port, area, port->fillPat, patCopy); break;
    default: SetError(paramErr); break;
    }
}

// Where a shape is worked out: the port's drawable bounds, or the whole plane for a frame
// that also goes into a region being defined.
Reach ReachFor(const GrafPort* port, GrafVerb verb)
{
    // Limiting the shape to what shows would cut off the parts of the new region that lie outside
    // the port's drawable area.
    return verb == kQDGrafVerbFrame && port->region ? Reach::Whole() : DrawableReach(port);
}

// Moves each side in by the pen's size. A rectangle from 0 to 10 with a pen of 1 becomes 1 to 9;
// with a pen of 6 it becomes 6 to 4, which has no inside.
Rect InnerRect(const Rect& r, Point pen)
{
    return Rect{SInt16(r.top + pen.v), SInt16(r.left + pen.h), SInt16(r.bottom - pen.v),
                SInt16(r.right - pen.h)};
}

CQDProcs* Procs()
{
    return ThePort()->procs;
}

}  // namespace
}  // namespace qd

using qd::RegionShape;

// Standard bottlenecks.
void StdRect(GrafVerb verb, const Rect* r)
{
    if (!r) return;
    GrafPtr port = qd::ThePort();
    qd::Bytes payload;
    qd::PutRect(payload, *r);
    // Recorded from the caller's rectangle before any clipping, so the picture does not depend on
    // what happens to be visible now.
    qd::RecordShape(port, 0x30, payload, verb);
    qd::Reach reach = qd::ReachFor(port, verb);
    RegionShape area = qd::Clipped(RegionShape::FromRect(*r), reach);
    // The last argument is the outline, the shape less its inner rectangle. DrawVerb uses it for
    // the frame verb alone.
    qd::DrawVerb(port, verb, area,
                 RegionShape::Combine(area, RegionShape::FromRect(qd::InnerRect(*r, port->pnSize)),
                                      qd::AreaOp::Diff));
}

void StdOval(GrafVerb verb, const Rect* r)
{
    if (!r) return;
    GrafPtr port = qd::ThePort();
    qd::Bytes payload;
    qd::PutRect(payload, *r);
    qd::RecordShape(port, 0x50, payload, verb);
    qd::Reach reach = qd::ReachFor(port, verb);
    // The outer and inner ovals are worked out within the same reach, so their difference leaves
    // just the ring.
    RegionShape area = qd::OvalArea(*r, reach);
    qd::DrawVerb(port, verb, area,
                 RegionShape::Combine(area, qd::OvalArea(qd::InnerRect(*r, port->pnSize), reach),
                                      qd::AreaOp::Diff));
}

void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight)
{
    if (!r) return;
    GrafPtr port = qd::ThePort();
    // The corner size goes into the picture as its own entry ahead of the shape, and is left out
    // when it equals the last one the port used.
    if (port->picture && (port->ovSize.h != ovalWidth || port->ovSize.v != ovalHeight)) {
        qd::Bytes size;
        // Point holds the vertical value first, so the height goes before the width.
        qd::PutPoint(size, Point{ovalHeight, ovalWidth});
        qd::RecordShape(port, 0x000B, size, -1);
    }
    port->ovSize = Point{ovalHeight, ovalWidth};
    qd::Bytes payload;
    qd::PutRect(payload, *r);
    qd::RecordShape(port, 0x40, payload, verb);
    qd::Reach reach = qd::ReachFor(port, verb);
    RegionShape area = qd::RoundRectArea(*r, ovalWidth, ovalHeight, reach);
    Rect inner = qd::InnerRect(*r, port->pnSize);
    // The pen eats into both sides, so the corner ovals shrink by twice its size: 16 wide with a
    // pen of 2 leaves 12.
    RegionShape innerArea = qd::RoundRectArea(inner, ovalWidth - 2 * port->pnSize.h,
                                              ovalHeight - 2 * port->pnSize.v, reach);
    qd::DrawVerb(port, verb, area, RegionShape::Combine(area, innerArea, qd::AreaOp::Diff));
}

void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle)
{
    if (!r) return;
    GrafPtr port = qd::ThePort();
    qd::Bytes payload;
    qd::PutRect(payload, *r);
    // The cast keeps the bits of a negative angle: -90 is stored as 0xFFA6.
    qd::Put16(payload, uint16_t(startAngle));
    qd::Put16(payload, uint16_t(arcAngle));
    qd::RecordShape(port, 0x60, payload, verb);
    // A framed arc is the curve only, and it adds nothing to a region being defined.
    qd::Reach reach = qd::DrawableReach(port);
    RegionShape wedge = qd::ArcArea(*r, startAngle, arcAngle, reach);
    if (verb == kQDGrafVerbFrame) {
        if (port->pnVis >= 0 && !wedge.IsEmpty()) {
            // The ring is the full oval's outline; cutting it with the wedge keeps the curved part
            // and leaves out the two straight sides.
            RegionShape ring = RegionShape::Combine(
                qd::OvalArea(*r, reach), qd::OvalArea(qd::InnerRect(*r, port->pnSize), reach), qd::AreaOp::Diff);
            qd::FillArea(port, RegionShape::Combine(ring, wedge, qd::AreaOp::Sect), port->pnPat, port->pnMode);
        }
        // Leaving here bypasses DrawVerb, and with it RecordFrame.
        return;
    }
    qd::DrawVerb(port, verb, wedge, wedge);
}

void StdRgn(GrafVerb verb, RgnHandle rgn)
{
    GrafPtr port = qd::ThePort();
    RegionShape area;
    // A region that cannot be read is neither recorded nor drawn.
    if (!qd::ReadRegion(rgn, area))
        return;
    // The region is encoded just when a picture is open, which spares that work on ordinary
    // drawing.
    if (port->picture) {
        qd::Bytes payload;
        qd::PutRegion(payload, area);
        qd::RecordShape(port, 0x80, payload, verb);
    }
    qd::Reach reach = qd::ReachFor(port, verb);
    // The other verbs have no outline, so the clipped area is passed for both arguments.
    if (verb != kQDGrafVerbFrame) {
        RegionShape inside = qd::Clipped(area, reach);
        qd::DrawVerb(port, verb, inside, inside);
        return;
    }
    // The frame is drawn where the port shows; the region being defined gets the whole shape.
    RegionShape frame = port->pnVis >= 0 ? qd::FrameOf(area, port->pnSize, qd::DrawableReach(port)) : RegionShape();
    qd::DrawVerb(port, verb, area, frame);
}

void StdPoly(GrafVerb verb, PolyHandle poly)
{
    GrafPtr port = qd::ThePort();
    // Checked first because the recording code below reads the size and box straight from the
    // handle.
    if (!qd::ValidPoly(poly)) {
        qd::SetError(paramErr);
        return;
    }
    std::vector<Point> pts = qd::PolyPoints(poly);
    if (port->picture) {
        qd::Bytes payload;
        qd::Put16(payload, uint16_t((**poly).polySize));
        qd::PutRect(payload, (**poly).polyBBox);
        for (Point p : pts) qd::PutPoint(payload, p);
        qd::RecordShape(port, 0x70, payload, verb);
    }
    // Neighbouring points are paired, so three points give two segments; no closing segment is
    // added back to the first point. Testing i + 1 against the size also copes with an empty list,
    // where size() - 1 would wrap round.
    if (verb == kQDGrafVerbFrame) {
        // A framed polygon is its lines, drawn with the pen (and recorded into a region).
        if (port->region)
            for (size_t i = 0; i + 1 < pts.size(); ++i) port->region->segments.emplace_back(pts[i], pts[i + 1]);
        if (port->pnVis >= 0)
            qd::FillArea(port, qd::LinesArea(pts, port->pnSize, qd::DrawableReach(port)), port->pnPat, port->pnMode);
        return;
    }
    RegionShape area = qd::PolygonArea(pts, qd::DrawableReach(port));
    qd::DrawVerb(port, verb, area, area);
}

// Draws from the port's pen location, which must still be the start of the line when this runs.
// The line goes to the picture, the region and the polygon before the pen test, so shapes can be
// collected while the pen is hidden.
void StdLine(Point newPt)
{
    GrafPtr port = qd::ThePort();
    Point from = port->pnLoc;
    qd::RecordLine(port, from, newPt);
    if (port->region)
        port->region->segments.emplace_back(from, newPt);
    if (port->poly) {
        // The first line also adds its start, so three joined lines give four points. Later starts
        // are not stored: a MoveTo between two lines leaves no trace in the polygon.
        if (port->poly->points.empty()) port->poly->points.push_back(from);
        port->poly->points.push_back(newPt);
    }
    if (port->pnVis >= 0)
        qd::FillArea(port, qd::LineArea(from, newPt, port->pnSize, qd::DrawableReach(port)), port->pnPat, port->pnMode);
}

// The drawing calls go through the port's bottlenecks.
static void CallRect(GrafVerb verb, const Rect* r)
{
    // A port may replace some procedures and leave others null, and the null ones fall back to the
    // standard version. The standard versions do not come back through here, so a custom procedure
    // can call one without looping. The other Call functions work the same way.
    CQDProcs* p = qd::Procs();
    (p && p->rectProc) ? p->rectProc(verb, r) : StdRect(verb, r);
}
static void CallOval(GrafVerb verb, const Rect* r)
{
    CQDProcs* p = qd::Procs();
    (p && p->ovalProc) ? p->ovalProc(verb, r) : StdOval(verb, r);
}
static void CallRRect(GrafVerb verb, const Rect* r, SInt16 w, SInt16 h)
{
    CQDProcs* p = qd::Procs();
    (p && p->rRectProc) ? p->rRectProc(verb, r, w, h) : StdRRect(verb, r, w, h);
}
static void CallArc(GrafVerb verb, const Rect* r, SInt16 s, SInt16 a)
{
    CQDProcs* p = qd::Procs();
    (p && p->arcProc) ? p->arcProc(verb, r, s, a) : StdArc(verb, r, s, a);
}
static void CallRgn(GrafVerb verb, RgnHandle rgn)
{
    CQDProcs* p = qd::Procs();
    (p && p->rgnProc) ? p->rgnProc(verb, rgn) : StdRgn(verb, rgn);
}
static void CallPoly(GrafVerb verb, PolyHandle poly)
{
    CQDProcs* p = qd::Procs();
    (p && p->polyProc) ? p->polyProc(verb, poly) : StdPoly(verb, poly);
}
// The bottleneck takes no pattern, so it travels through the port and must be set before the call.
// It stays there afterwards, and a null pattern means the last one is used again.
static void SetFill(const Pattern* pat)
{
    if (pat) qd::ThePort()->fillPat = *pat;
}

void FrameRect(const Rect* r) { CallRect(kQDGrafVerbFrame, r); }
void PaintRect(const Rect* r) { CallRect(kQDGrafVerbPaint, r); }
void EraseRect(const Rect* r) { CallRect(kQDGrafVerbErase, r); }
void InvertRect(const Rect* r) { CallRect(kQDGrafVerbInvert, r); }
void FillRect(const Rect* r, const Pattern* pat) { SetFill(pat); CallRect(kQDGrafVerbFill, r); }
void FrameOval(const Rect* r) { CallOval(kQDGrafVerbFrame, r); }
void PaintOval(const Rect* r) { CallOval(kQDGrafVerbPaint, r); }
void EraseOval(const Rect* r) { CallOval(kQDGrafVerbErase, r); }
void InvertOval(const Rect* r) { CallOval(kQDGrafVerbInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) { SetFill(pat); CallOval(kQDGrafVerbFill, r); }
void FrameRoundRect(const Rect* r, SInt16 w, SInt16 h) { CallRRect(kQDGrafVerbFrame, r, w, h); }
void PaintRoundRect(const Rect* r, SInt16 w, SInt16 h) { CallRRect(kQDGrafVerbPaint, r, w, h); }
void EraseRoundRect(const Rect* r, SInt16 w, SInt16 h) { CallRRect(kQDGrafVerbErase, r, w, h); }
void InvertRoundRect(const Rect* r, SInt16 w, SInt16 h) { CallRRect(kQDGrafVerbInvert, r, w, h); }
void FillRoundRect(const Rect* r, SInt16 w, SInt16 h, const Pattern* pat) { SetFill(pat); CallRRect(kQDGrafVerbFill, r, w, h); }
void FrameArc(const Rect* r, SInt16 s, SInt16 a) { CallArc(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect* r, SInt16 s, SInt16 a) { CallArc(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect* r, SInt16 s, SInt16 a) { CallArc(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect* r, SInt16 s, SInt16 a) { CallArc(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect* r, SInt16 s, SInt16 a, const Pattern* pat) { SetFill(pat); CallArc(kQDGrafVerbFill, r, s, a); }
void FrameRgn(RgnHandle rgn) { CallRgn(kQDGrafVerbFrame, rgn); }
void PaintRgn(RgnHandle rgn) { CallRgn(kQDGrafVerbPaint, rgn); }
void EraseRgn(RgnHandle rgn) { CallRgn(kQDGrafVerbErase, rgn); }
void InvertRgn(RgnHandle rgn) { CallRgn(kQDGrafVerbInvert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) { SetFill(pat); CallRgn(kQDGrafVerbFill, rgn); }
void FramePoly(PolyHandle poly) { CallPoly(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { CallPoly(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { CallPoly(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { CallPoly(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) { SetFill(pat); CallPoly(kQDGrafVerbFill, poly); }

// Pen.
void GetPen(Point* pt) { if (pt) *pt = qd::ThePort()->pnLoc; }
void GetPenState(PenState* s)
{
    GrafPtr port = qd::ThePort();
    if (s) *s = PenState{port->pnLoc, port->pnSize, port->pnMode, port->pnPat};
}
// Visibility is not part of the saved state, so restoring it does not undo a HidePen.
void SetPenState(const PenState* s)
{
    GrafPtr port = qd::ThePort();
    if (!s) return;
    port->pnLoc = s->pnLoc;
    port->pnSize = s->pnSize;
    port->pnMode = s->pnMode;
    port->pnPat = s->pnPat;
}
// Takes width then height, while Point is built vertical first, so the two are swapped here.
void PenSize(SInt16 width, SInt16 height) { qd::ThePort()->pnSize = Point{height, width}; }
void PenMode(SInt16 mode) { qd::ThePort()->pnMode = mode; }
void PenPat(const Pattern* pat) { if (pat) qd::ThePort()->pnPat = *pat; }
// Resets size, mode and pattern; the pen's location and visibility stay as they are.
void PenNormal()
{
    GrafPtr port = qd::ThePort();
    port->pnSize = Point{1, 1};
    port->pnMode = patCopy;
    port->pnPat = qd::BlackPattern();
}
// A count and not a switch: drawing needs zero or more, so each HidePen wants a matching ShowPen.
void HidePen() { --qd::ThePort()->pnVis; }
void ShowPen() { ++qd::ThePort()->pnVis; }
void MoveTo(SInt16 h, SInt16 v) { qd::ThePort()->pnLoc = Point{v, h}; }
void Move(SInt16 dh, SInt16 dv)
{
    Point& p = qd::ThePort()->pnLoc;
    p = Point{SInt16(p.v + dv), SInt16(p.h + dh)};
}
void LineTo(SInt16 h, SInt16 v)
{
    Point to{v, h};
    CQDProcs* p = qd::Procs();
    (p && p->lineProc) ? p->lineProc(to) : StdLine(to);
    // Moved after the line is drawn, because StdLine takes its start from pnLoc. Moving it sooner
    // would draw a line of no length.
    qd::ThePort()->pnLoc = to;
}
// Goes through LineTo, so relative lines use the same bottleneck and pen update.
void Line(SInt16 dh, SInt16 dv)
{
    Point at = qd::ThePort()->pnLoc;
    LineTo(SInt16(at.h + dh), SInt16(at.v + dv));
}
void BackPat(const Pattern* pat) { if (pat) qd::ThePort()->bkPat = *pat; }

PatHandle GetPattern(SInt16 patternID)
{
#if VELMORA_QUICKDRAW_HAVE_RESOURCES
    Handle h = GetResource(FourCC("PAT "), patternID);
    // The resource's own handle is returned and not a copy, so changes made through it are seen by
    // others who hold it.
    if (h && GetHandleSize(h) >= 8) return reinterpret_cast<PatHandle>(h);
#endif
    qd::SetError(resNotFound);
    return nullptr;
}

void GetIndPattern(Pattern* thePattern, SInt16 patternListID, SInt16 index)
{
    if (!thePattern) return;
#if VELMORA_QUICKDRAW_HAVE_RESOURCES
    // List 0 means the built-in list. A missing list, or an index outside it, also ends up there.
    if (patternListID != 0) {
        // 'PAT#': a big-endian count, then eight bytes a pattern.
        Handle h = GetResource(FourCC("PAT#"), patternListID);
        if (h && GetHandleSize(h) >= 2) {
            const UInt8* p = reinterpret_cast<const UInt8*>(*h);
            int count = p[0] << 8 | p[1];
            // The count in the resource is not enough by itself; the block must really hold the
            // pattern. Index 2 needs 18 bytes and is read from offset 10.
            if (index >= 1 && index <= count && GetHandleSize(h) >= 2 + index * 8) {
                std::memcpy(thePattern->pat, p + 2 + (index - 1) * 8, 8);
                return;
            }
        }
    }
#endif
    // The system pattern list starts black, dark grey, grey, light grey, white.
    static const UInt8 rows[][2] = {{0xFF, 0xFF}, {0x77, 0xDD}, {0xAA, 0x55}, {0x88, 0x22}, {0x00, 0x00}};
    // An index outside 1 to 5 takes the nearest end: 0 gives black, 9 gives white.
    int i = std::clamp<int>(index - 1, 0, 4);
    // Each pattern repeats two rows, so 0xAA and 0x55 in turn make a checkerboard.
    for (int k = 0; k < 8; ++k) thePattern->pat[k] = rows[i][k & 1];
}

// Colours.
void RGBForeColor(const RGBColor* c) { if (c) qd::ThePort()->fg = *c; }
void RGBBackColor(const RGBColor* c) { if (c) qd::ThePort()->bg = *c; }
void GetForeColor(RGBColor* c) { if (c) *c = qd::ThePort()->fg; }
void GetBackColor(RGBColor* c) { if (c) *c = qd::ThePort()->bg; }
void OpColor(const RGBColor* c) { if (c) qd::ThePort()->op = *c; }
void HiliteColor(const RGBColor* c) { if (c) qd::ThePort()->hiliteColor = *c; }

// Turns the old colour numbers into RGB, so the port keeps one form of colour. Black has no case
// of its own and shares the default with unknown numbers.
static RGBColor ClassicColor(SInt32 color)
{
    switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xDD6B, 0x08C2, 0x06A2};
    case greenColor: return {0x0000, 0x8000, 0x11B0};
    case blueColor: return {0x0000, 0x0000, 0xD400};
    case cyanColor: return {0x0241, 0xAB54, 0xEAFF};
    case magentaColor: return {0xF2D7, 0x0856, 0x84EC};
    case yellowColor: return {0xFC00, 0xF37D, 0x052F};
    default: return {0, 0, 0};
    }
}
void ForeColor(SInt32 color) { qd::ThePort()->fg = ClassicColor(color); }
void BackColor(SInt32 color) { qd::ThePort()->bg = ClassicColor(color); }

// A point outside the pixels reads as white. The clip plays no part in reading, unlike in
// SetCPixel.
void GetCPixel(SInt16 h, SInt16 v, RGBColor* cPix)
{
    GrafPtr port = qd::ThePort();
    qd::PixelAccess px(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!cPix) return;
    *cPix = (px.Valid() && px.Contains(h, v)) ? qd::ToRGBColor(px.Get(h, v)) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix)
{
    GrafPtr port = qd::ThePort();
    qd::PixelAccess px(reinterpret_cast<const BitMap*>(*port->portPixMap));
    // The pixel must lie in the map and in the drawable area. This writes directly, so no
    // bottleneck, picture or pen mode is involved.
    if (cPix && px.Valid() && px.Contains(h, v) && qd::DrawableArea(port).Contains(h, v)) {
        px.Set(h, v, qd::ToRgb16(*cPix));
        qd::MarkDirty(port);
    }
}

// True for anything but pure white. A point outside the pixels gives false, since GetCPixel
// reports white there.
Boolean GetPixel(SInt16 h, SInt16 v)
{
    RGBColor c;
    GetCPixel(h, v, &c);
    return !(c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF);
}

// Clipping.
void ClipRect(const Rect* r) { if (r) RectRgn(qd::ThePort()->clipRgn, r); }
void GetClip(RgnHandle rgn) { CopyRgn(qd::ThePort()->clipRgn, rgn); }
// The contents are copied, so the port keeps its own region and the caller still owns, and may
// dispose of, the one passed in.
void SetClip(RgnHandle rgn) { CopyRgn(rgn, qd::ThePort()->clipRgn); }

// Polygons.
PolyHandle OpenPoly()
{
    GrafPtr port = qd::ThePort();
    // Room for the header alone. Points gather in the port's recording and reach the handle in
    // ClosePoly, so until then the caller holds a polygon with no points.
    PolyHandle poly = reinterpret_cast<PolyHandle>(NewHandleClear(10));
    if (!poly) {
        qd::SetError(memFullErr);
        return nullptr;
    }
    (**poly).polySize = 10;
    delete port->poly;
    port->poly = new PolyRecording{poly, {}};
    // Lines drawn from now on are collected without being painted; ClosePoly shows the pen again.
    HidePen();
    return poly;
}

void ClosePoly()
{
    GrafPtr port = qd::ThePort();
    if (!port->poly) return;
    // Copied out and detached from the port first, so the early return below does not leave a
    // recording open.
    PolyRecording rec = *port->poly;
    delete port->poly;
    port->poly = nullptr;
    ShowPen();
    // polySize is a signed 16-bit field, so at most 8189 points fit, giving 32766 bytes. Points
    // past that are dropped.
    size_t count = std::min<size_t>(rec.points.size(), (32767 - 10) / 4);
    Handle h = reinterpret_cast<Handle>(rec.poly);
    SetHandleSize(h, Size(10 + count * 4));
    // On failure polySize still says 10, so the caller's handle remains a valid polygon with no
    // points.
    if (MemError() != noErr) {
        qd::SetError(MemError());
        return;
    }
    (**rec.poly).polySize = SInt16(10 + count * 4);
    RegionShape none;
    Rect box{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        Point p = rec.points[i];
        (**rec.poly).polyPoints[i] = p;
        // Starts from the first point and not from zero, which would stretch the box back to the
        // origin. With no points the box stays all zero.
        if (i == 0) box = Rect{p.v, p.h, p.v, p.h};
        box.top = std::min(box.top, p.v);
        box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v);
        box.right = std::max(box.right, p.h);
    }
    (**rec.poly).polyBBox = box;
}

void KillPoly(PolyHandle poly)
{
    // Null and handles the memory manager does not recognise are ignored.
    if (poly && IsValidHandle(reinterpret_cast<Handle>(poly)))
        DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv)
{
    if (!qd::ValidPoly(poly)) return;
    int count = ((**poly).polySize - 10) / 4;
    for (int i = 0; i < count; ++i) {
        (**poly).polyPoints[i].h = SInt16((**poly).polyPoints[i].h + dh);
        (**poly).polyPoints[i].v = SInt16((**poly).polyPoints[i].v + dv);
    }
    // The stored box has to move with the points, because StdPoly writes it into pictures as it
    // stands.
    OffsetRect(&(**poly).polyBBox, dh, dv);
}
