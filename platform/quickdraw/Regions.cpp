// Region handles: the Region Manager calls over RegionShape.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDInternal.h"

#include <algorithm>
#include <cstring>

namespace qd {

namespace {
// The header that opens a region block: its size field and bounding box. An empty or rectangular
// region is this header alone; other shapes add their inversion points as 16-bit words. The points
// are copied to and from the bytes right behind it, so its size is part of the stored format.
constexpr Size kHeader = sizeof(MacRegion);
static_assert(sizeof(MacRegion) == 10);
}  // namespace

// Sets the error on both outcomes, noErr on success. On failure out is empty, so RegionOrEmpty can
// ignore the result.
bool ReadRegion(RgnHandle rgn, RegionShape& out)
{
    out = RegionShape();
    Handle h = reinterpret_cast<Handle>(rgn);
    if (!h || !IsValidHandle(h) || !*h || GetHandleSize(h) < kHeader) {
        SetError(badRgnDataErr);
        return false;
    }
    const MacRegion& r = **rgn;
    Size size = GetHandleSize(h);
    // A box without width or height leaves out empty and still counts as success, which is how a
    // cleared region from NewRgn reads.
    if (r.rgnSize == kHeader) {
        const Rect& b = r.rgnBBox;
        if (b.left < b.right && b.top < b.bottom)
            out = RegionShape::FromRect(b);
        SetError(noErr);
        return true;
    }
    // 0xFFFF stands for a size too large for the field, and the handle's own size then applies. A
    // rgnSize of 36 leaves 26 bytes, or 13 words.
    Size dataSize = (r.rgnSize == 0xFFFF ? size : Size(r.rgnSize)) - kHeader;
    // The stored size must not reach past the block, since the copy below takes its length from
    // it, and the points must be whole words.
    if (r.rgnSize < kHeader || Size(r.rgnSize) > size || dataSize < 2 || dataSize % 2 != 0) {
        SetError(badRgnDataErr);
        return false;
    }
    std::vector<int16_t> data(static_cast<size_t>(dataSize / 2));
    std::memcpy(data.data(), *h + kHeader, size_t(dataSize));
    if (!RegionShape::FromInversionPoints(data.data(), data.size(), out)) {
        out = RegionShape();
        SetError(badRgnDataErr);
        return false;
    }
    SetError(noErr);
    return true;
}

// A null or invalid handle is passed over without setting an error. Success leaves the error as it
// was, so a caller that needs the outcome asks MemError afterwards.
void WriteRegion(RgnHandle rgn, const RegionShape& shape)
{
    Handle h = reinterpret_cast<Handle>(rgn);
    if (!h || !IsValidHandle(h))
        return;
    std::vector<int16_t> data;
    if (!shape.IsEmpty() && !shape.IsRect())
        data = shape.InversionPoints();
    Size total = kHeader + Size(data.size() * 2);
    // Resizing can move the block, so the pointer to the header is taken afterwards. When it
    // fails, nothing has been written yet.
    SetHandleSize(h, total);
    if (MemError() != noErr) {
        SetError(MemError());
        return;
    }
    MacRegion& r = **rgn;
    r.rgnSize = total > 0xFFFE ? 0xFFFF : UInt16(total);
    r.rgnBBox = shape.Bounds();
    if (!data.empty())
        std::memcpy(*h + kHeader, data.data(), data.size() * 2);
}

RegionShape RegionOrEmpty(RgnHandle rgn)
{
    RegionShape s;
    ReadRegion(rgn, s);
    return s;
}

}  // namespace qd

using qd::RegionShape;

RgnHandle NewRgn()
{
    RgnHandle rgn = reinterpret_cast<RgnHandle>(NewHandleClear(sizeof(MacRegion)));
    if (!rgn) {
        qd::SetError(memFullErr);
        return nullptr;
    }
    (**rgn).rgnSize = sizeof(MacRegion);
    return rgn;
}

void DisposeRgn(RgnHandle rgn)
{
    if (rgn && IsValidHandle(reinterpret_cast<Handle>(rgn)))
        DisposeHandle(reinterpret_cast<Handle>(rgn));
}

// An unreadable source leaves dst as it was. Copying a region onto itself does nothing, not even a
// check of its data.
void CopyRgn(RgnHandle src, RgnHandle dst)
{
    RegionShape s;
    if (src != dst && qd::ReadRegion(src, s))
        qd::WriteRegion(dst, s);
}

void SetEmptyRgn(RgnHandle rgn)
{
    qd::WriteRegion(rgn, RegionShape());
}

// The arguments come left first, while FromRect takes top first.
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    qd::WriteRegion(rgn, RegionShape::FromRect(top, left, bottom, right));
}

void RectRgn(RgnHandle rgn, const Rect* r)
{
    if (r)
        qd::WriteRegion(rgn, RegionShape::FromRect(*r));
}

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    RegionShape s;
    if (qd::ReadRegion(rgn, s))
        qd::WriteRegion(rgn, s.Offset(dh, dv));
}

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    RegionShape s;
    if (qd::ReadRegion(rgn, s))
        qd::WriteRegion(rgn, s.Inset(dh, dv));
}

// Both operands become shapes before dst is written, so dst may be the same handle as a or b. If
// either cannot be read, dst keeps its old area.
static void CombineInto(RgnHandle a, RgnHandle b, RgnHandle dst, qd::AreaOp op)
{
    RegionShape sa, sb;
    if (qd::ReadRegion(a, sa) && qd::ReadRegion(b, sb))
        qd::WriteRegion(dst, RegionShape::Combine(sa, sb, op));
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineInto(a, b, dst, qd::AreaOp::Sect); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineInto(a, b, dst, qd::AreaOp::Union); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineInto(a, b, dst, qd::AreaOp::Diff); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineInto(a, b, dst, qd::AreaOp::Xor); }

Boolean PtInRgn(Point pt, RgnHandle rgn)
{
    RegionShape s;
    return qd::ReadRegion(rgn, s) && s.Contains(pt.h, pt.v);
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn)
{
    RegionShape s;
    return r && qd::ReadRegion(rgn, s) && s.IntersectsRect(*r);
}

// Comparing bands is enough because equal areas have equal shapes. Unreadable regions equal
// nothing, not even themselves.
Boolean EqualRgn(RgnHandle a, RgnHandle b)
{
    RegionShape sa, sb;
    return qd::ReadRegion(a, sa) && qd::ReadRegion(b, sb) && sa == sb;
}

// An unreadable region counts as empty here, yet the error from ReadRegion stays set.
Boolean EmptyRgn(RgnHandle rgn)
{
    RegionShape s;
    return !qd::ReadRegion(rgn, s) || s.IsEmpty();
}

Boolean IsRegionRectangular(RgnHandle rgn)
{
    RegionShape s;
    return qd::ReadRegion(rgn, s) && s.IsRect();
}

// The bounds come from the decoded shape, so a region with malformed points gives an all-zero
// rectangle whatever its header says.
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds)
{
    RegionShape s;
    if (bounds)
        *bounds = qd::ReadRegion(rgn, s) ? s.Bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect)
{
    RegionShape s;
    if (!srcRect || !dstRect || !qd::ReadRegion(rgn, s))
        return;
    int64_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    int64_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    if (sw <= 0 || sh <= 0)
        return;
    // A region holds 16-bit coordinates: what maps beyond them is left out.
    constexpr int64_t kLow = -32767, kHigh = 32766;
    Rect b = s.Bounds();
    // The upper limit stays one below kEnd (0x7FFF), since a coordinate of that value would read
    // as the end of a line. The products need 64 bits: two spans near 65535 overflow 32.
    auto mapV = [&](int64_t v) { return std::clamp<int64_t>(dstRect->top + (v - srcRect->top) * dh / sh, kLow, kHigh); };
    auto mapH = [&](int64_t h) { return int32_t(std::clamp<int64_t>(dstRect->left + (h - srcRect->left) * dw / sw, kLow, kHigh)); };
    int32_t top = int32_t(mapV(b.top)), bottom = int32_t(mapV(b.bottom));
    // This also catches a destination without height or turned upside down, so dh is positive when
    // the loop divides by it.
    if (bottom <= top) {
        SetEmptyRgn(rgn);
        return;
    }
    // Each destination line shows the source line under its middle; lines that show the same
    // source band make one band, so the work follows the bands, not the lines.
    const auto& bands = s.Bands();
    std::vector<qd::Band> mapped;
    size_t k = 0, lastSource = bands.size();
    for (int32_t y = top; y < bottom; ++y) {
        int64_t sy = srcRect->top + (int64_t(y - dstRect->top) * sh + sh / 2) / dh;  // only moves down
        while (k < bands.size() && bands[k].bottom <= sy) ++k;
        if (k == bands.size())
            break;
        if (sy < bands[k].top)
            continue;
        if (!mapped.empty() && mapped.back().bottom == y && lastSource == k) {
            ++mapped.back().bottom;
            continue;
        }
        qd::Band band{y, y + 1, {}};
        for (int32_t x : bands[k].xs) band.xs.push_back(mapH(x));
        mapped.push_back(std::move(band));
        lastSource = k;
    }
    qd::WriteRegion(rgn, RegionShape::FromBands(std::move(mapped)));
}

// A port with a region recording gathers outlines instead of showing them; the hidden pen keeps
// them off the screen until CloseRgn shows it again.
void OpenRgn()
{
    GrafPtr port = qd::ThePort();
    delete port->region;
    port->region = new RegionRecording;
    HidePen();
}

void CloseRgn(RgnHandle dstRgn)
{
    GrafPtr port = qd::ThePort();
    if (!port->region) {
        qd::SetError(paramErr);
        return;
    }
    // Framed shapes and loose lines are kept apart while recording and joined here by exclusive
    // or, so an outline inside another cuts a hole. The reach is the whole plane because the
    // region must not be cut to what the port shows. This has to run before the recording is
    // deleted.
    RegionShape shape = RegionShape::Combine(port->region->area,
                                             qd::SegmentsArea(port->region->segments, qd::Reach::Whole()),
                                             qd::AreaOp::Xor);
    delete port->region;
    port->region = nullptr;
    ShowPen();
    qd::WriteRegion(dstRgn, shape);
}

namespace qd {
// Framing a 4 by 4 square inside a 10 by 10 one leaves 84 pixels: the inner 16 cancel out.
void RecordFrame(GrafPort* port, const RegionShape& shape)
{
    if (port->region)
        port->region->area = RegionShape::Combine(port->region->area, shape, AreaOp::Xor);
}
}  // namespace qd

OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap)
{
    qd::PixelAccess px(bMap);
    if (!px.Valid() || !region) {
        qd::SetError(paramErr);
        return paramErr;
    }
    const Rect& b = px.Bounds();
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(std::max(0, b.bottom - b.top)));
    uint32_t white = px.Depth() == 1 ? 0 : px.FromRgb({0xFFFF, 0xFFFF, 0xFFFF});
    // A plain bitmap needs just its bit. Otherwise a pixel is left out if its colour is exactly
    // white or its raw value is the one white maps to.
    bool oneBit = px.Depth() == 1 && !(UInt16(bMap->rowBytes) & kPixMapFlag);
    for (int y = b.top; y < b.bottom; ++y) {
        auto& row = rows[size_t(y - b.top)];
        int runStart = -1;
        for (int x = b.left; x <= b.right; ++x) {
            bool on = false;
            // The column at b.right is visited without being read, as it lies outside the image;
            // on stays false there.
            if (x < b.right) {
                uint32_t raw = px.Raw(x, y);
                on = oneBit ? raw != 0 : !(px.Get(x, y) == qd::Rgb16{0xFFFF, 0xFFFF, 0xFFFF}) && raw != white;
            }
            if (on && runStart < 0) runStart = x;
            if (!on && runStart >= 0) {
                row.push_back(runStart);
                row.push_back(x);
                runStart = -1;
            }
        }
    }
    RegionShape shape = RegionShape::FromRows(b.top, rows);
    qd::WriteRegion(region, shape);
    // WriteRegion returns nothing, so a failed resize is picked up from MemError and reported as a
    // region that is too big.
    OSErr err = MemError() == noErr ? OSErr(noErr) : OSErr(rgnTooBigErr);
    qd::SetError(err);
    return err;
}
