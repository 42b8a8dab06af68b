// Bit transfers: CopyBits, CopyMask, CopyDeepMask and ScrollRect, stretching by nearest pixel.
#include "platform/quickdraw/PictRecording.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"

#include <algorithm>

namespace qd {

namespace {

// The source column (or line) a destination column maps to: nearest pixel, so enlarging
// repeats pixels and reducing drops them.
inline int MapCoord(int d, int dFrom, int dLen, int sFrom, int sLen)
{
    // Enlarging 2 pixels to 4 maps offsets 0, 1, 2, 3 to 0, 0, 1, 1; reducing 4 to 2 keeps 0 and
    // 2. The product is taken in 64 bits so it cannot overflow. dLen must not be 0.
    return sFrom + int((int64_t(d - dFrom) * sLen) / dLen);
}

}  // namespace

// The inner loop behind all the copies in these routines. It does not clip the destination: area
// must already be limited to dstRect and to pixels that dst holds. Source coordinates are tested
// here, and destination pixels that map outside the source stay unchanged.
void Transfer(const PixelAccess& src, const Rect& srcRect, PixelAccess& dst, const Rect& dstRect,
              SInt16 mode, const RegionShape& area, const DrawColors& colors,
              const TransferMask& mask)
{
    int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    // Empty or reversed rectangles copy nothing; this also keeps MapCoord from dividing by zero.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    Rect srcBounds = src.Bounds();
    bool oneBit = src.IsBitMap();
    // The dither flag is dropped, so srcCopy with ditherCopy behaves as srcCopy.
    int baseMode = mode & ~ditherCopy;
    bool plainColors = colors.fg == Rgb16{0, 0, 0} && colors.bg == Rgb16{0xFFFF, 0xFFFF, 0xFFFF};
    // Stored values can move without colour conversion only if they mean the same on both sides:
    // equal depth, and either direct colour or equal table seeds. Other port colours or a mask
    // would alter the result, so they rule this path out.
    bool rawCopy = baseMode == srcCopy && plainColors && !mask.pixels && src.Depth() == dst.Depth() &&
                   (src.Direct() || src.TableSeed() == dst.TableSeed());
    int mw = mask.rect.right - mask.rect.left, mh = mask.rect.bottom - mask.rect.top;
    area.ForEachSpan([&](int32_t y, int32_t l, int32_t r) {
        int sy = MapCoord(y, dstRect.top, dh, srcRect.top, sh);
        if (sy < srcBounds.top || sy >= srcBounds.bottom)
            return;
        int my = mask.pixels ? MapCoord(y, dstRect.top, dh, mask.rect.top, mh) : 0;
        for (int32_t x = l; x < r; ++x) {
            int sx = MapCoord(x, dstRect.left, dw, srcRect.left, sw);
            if (sx < srcBounds.left || sx >= srcBounds.right)
                continue;
            uint32_t raw = src.Raw(sx, sy);
            if (rawCopy) {
                dst.SetRaw(x, y, raw);
                continue;
            }
            // The share of the new colour per component; 0xFFFF replaces the old pixel completely.
            Rgb16 weight{0xFFFF, 0xFFFF, 0xFFFF};
            if (mask.pixels) {
                int mx = MapCoord(x, dstRect.left, dw, mask.rect.left, mw);
                // Pixels that map outside the mask's bounds count as masked out.
                if (!mask.pixels->Contains(mx, my))
                    continue;
                Rgb16 m = mask.pixels->Get(mx, my);
                // A one-bit mask is all or nothing, even when deep is set.
                if (!mask.deep || mask.pixels->Depth() == 1) {
                    // Any pixel other than white lets the source through.
                    if (m == Rgb16{0xFFFF, 0xFFFF, 0xFFFF}) continue;
                } else {
                    // Black in the mask means full weight and white none: a mask grey of 0x5555
                    // gives 0xAAAA, two thirds of the new colour.
                    weight = {uint16_t(0xFFFF - m.r), uint16_t(0xFFFF - m.g), uint16_t(0xFFFF - m.b)};
                    if (weight == Rgb16{0, 0, 0}) continue;
                }
            }
            // The old value is needed twice: by the transfer mode and by the blend below.
            uint32_t before = dst.Raw(x, y);
            uint32_t after = ApplyMode(SInt16(baseMode), src.ToRgb(raw), oneBit, raw != 0, dst,
                                       before, colors);
            // The mode is applied first and its result is then blended with the old pixel, so
            // partial weights work with every mode.
            if (!(weight == Rgb16{0xFFFF, 0xFFFF, 0xFFFF})) {
                Rgb16 b = dst.ToRgb(before), a = dst.ToRgb(after);
                auto mix = [](uint16_t from, uint16_t to, uint16_t w) {
                    // The sum peaks at 65535 * 65535 + 32767, which still fits in 32 bits. Adding
                    // 32767 rounds to nearest: from 0xFFFF to 0 with weight 0xAAAA gives 0x5555.
                    return uint16_t((uint32_t(from) * (65535 - w) + uint32_t(to) * w + 32767) / 65535);
                };
                after = dst.FromRgb({mix(b.r, a.r, weight.r), mix(b.g, a.g, weight.g), mix(b.b, a.b, weight.b)});
            }
            dst.SetRaw(x, y, after);
        }
    });
}

namespace {

// The address of the port's own record is compared, so a copy of that record counts as a different
// map.
bool IsPortBits(GrafPort* port, const BitMap* bits)
{
    return bits == reinterpret_cast<const BitMap*>(*port->portPixMap);
}

// Transfer into the current port's map, clipped by it and the mask region.
void TransferIntoPort(GrafPort* port, const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect,
                      SInt16 mode, RgnHandle maskRgn, const TransferMask& mask)
{
    PixelAccess src(srcBits);
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!src.Valid() || !dst.Valid()) {
        SetError(paramErr);
        return;
    }
    RegionShape area = RegionShape::Combine(RegionShape::FromRect(dstRect), DrawableArea(port), AreaOp::Sect);
    if (maskRgn) {
        RegionShape m;
        // If the region cannot be read, nothing is drawn.
        if (!ReadRegion(maskRgn, m)) return;
        area = RegionShape::Combine(area, m, AreaOp::Sect);
    }
    // Copying a map onto itself reads from a snapshot, so overlapping moves stay correct.
    if (srcBits->baseAddr == (**port->portPixMap).baseAddr) {
        // The test above compares pixel addresses, not records, so it also catches another record
        // that shares the port's pixels. All rows are copied, not just srcRect.
        const Rect& b = src.Bounds();
        int rowBytes = UInt16(srcBits->rowBytes) & kRowBytesMask;
        std::vector<char> copy(static_cast<size_t>(rowBytes) * size_t(b.bottom - b.top));
        std::copy(srcBits->baseAddr, srcBits->baseAddr + copy.size(), copy.begin());
        // The port's record supplies depth, colour table and bounds; only the address changes. The
        // buffer must outlive the PixelAccess that reads it.
        PixMap snapshot = *reinterpret_cast<const PixMap*>(*port->portPixMap);
        snapshot.baseAddr = copy.data();
        PixelAccess still(reinterpret_cast<const BitMap*>(&snapshot));
        Transfer(still, srcRect, dst, dstRect, mode, area, DrawColors::Of(port), mask);
    } else {
        Transfer(src, srcRect, dst, dstRect, mode, area, DrawColors::Of(port), mask);
    }
    MarkDirty(port);
}

}  // namespace
}  // namespace qd

// The standard bottleneck, used when the port has no bitsProc. It records the operation before
// drawing it, so a custom bitsProc can call it to get both.
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
             RgnHandle maskRgn)
{
    if (!srcBits || !srcRect || !dstRect) {
        qd::SetError(paramErr);
        return;
    }
    GrafPtr port = qd::ThePort();
    qd::RecordBits(port, srcBits, *srcRect, *dstRect, mode, maskRgn);
    qd::TransferIntoPort(port, srcBits, *srcRect, *dstRect, mode, maskRgn, {});
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn)
{
    if (!srcBits || !dstBits || !srcRect || !dstRect) {
        qd::SetError(paramErr);
        return;
    }
    // Clearing first means that an error found afterwards comes from this copy.
    qd::SetError(noErr);
    GrafPtr port = qd::ThePort();
    // Only copies into the port's own map go through its replaceable procs, and so reach StdBits
    // and picture recording.
    if (qd::IsPortBits(port, dstBits)) {
        CQDProcs* p = port->procs;
        (p && p->bitsProc) ? p->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn)
                           : StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    // Into a map that is not the port's: clipped by the map and the mask region only.
    qd::PixelAccess src(srcBits), dst(dstBits);
    if (!src.Valid() || !dst.Valid()) {
        qd::SetError(paramErr);
        return;
    }
    qd::RegionShape area = qd::RegionShape::Combine(qd::RegionShape::FromRect(*dstRect),
                                                    qd::RegionShape::FromRect(dst.Bounds()), qd::AreaOp::Sect);
    if (maskRgn) {
        qd::RegionShape m;
        if (!qd::ReadRegion(maskRgn, m)) return;
        area = qd::RegionShape::Combine(area, m, qd::AreaOp::Sect);
    }
    qd::Transfer(src, *srcRect, dst, *dstRect, mode, area, qd::DrawColors::Of(port), {});
}

// Shared by CopyMask and CopyDeepMask. It calls Transfer directly, so neither bitsProc nor picture
// recording is involved. Source, mask and destination must all be valid before a pixel changes.
static void MaskedCopy(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                       const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                       RgnHandle maskRgn, bool deep)
{
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) {
        qd::SetError(paramErr);
        return;
    }
    qd::SetError(noErr);
    GrafPtr port = qd::ThePort();
    qd::PixelAccess src(srcBits), mask(maskBits), dst(dstBits);
    if (!src.Valid() || !mask.Valid() || !dst.Valid()) {
        qd::SetError(paramErr);
        return;
    }
    // This holds a pointer to the local mask accessor, so it is good only until the function
    // returns.
    qd::TransferMask m{&mask, *maskRect, deep};
    qd::RegionShape area = qd::RegionShape::Combine(qd::RegionShape::FromRect(*dstRect),
                                                    qd::RegionShape::FromRect(dst.Bounds()), qd::AreaOp::Sect);
    // The port's drawable area limits the copy only when the destination is the port's map; other
    // maps are limited by their own bounds.
    if (qd::IsPortBits(port, dstBits))
        area = qd::RegionShape::Combine(area, qd::DrawableArea(port), qd::AreaOp::Sect);
    if (maskRgn) {
        qd::RegionShape r;
        if (!qd::ReadRegion(maskRgn, r)) return;
        area = qd::RegionShape::Combine(area, r, qd::AreaOp::Sect);
    }
    qd::Transfer(src, *srcRect, dst, *dstRect, mode, area, qd::DrawColors::Of(port), m);
    if (qd::IsPortBits(port, dstBits)) qd::MarkDirty(port);
}

// The mask only selects pixels here: white keeps the destination, any other colour copies the
// source.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect)
{
    MaskedCopy(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr, false);
}

// Mask shades blend source and destination, component by component, after the mode is applied.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                  RgnHandle maskRgn)
{
    MaskedCopy(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, mode, maskRgn, true);
}

// Moves the pixels inside r and fills what the move uncovers. For r from 0 to 100 across and dh =
// 10, moved is 10 to 100, from is 0 to 90, and the strip 0 to 10 is filled.
void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn)
{
    if (!r) return;
    GrafPtr port = qd::ThePort();
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    Rect to = *r;
    OffsetRect(&to, dh, dv);
    Rect moved;
    SectRect(&to, r, &moved);
    Rect from = moved;
    OffsetRect(&from, SInt16(-dh), SInt16(-dv));
    RgnHandle clip = NewRgn();
    RectRgn(clip, r);
    // The uncovered part is r without the moved pixels. A scroll further than r's own size leaves
    // moved empty, so all of r is filled.
    qd::RegionShape area = qd::RegionShape::Combine(qd::RegionShape::FromRect(*r),
                                                    qd::RegionShape::FromRect(moved), qd::AreaOp::Diff);
    // With procs and picture cleared, the inner CopyBits goes straight to StdBits and is not added
    // to an open picture. Both stay off until the fill is done.
    CQDProcs* saved = port->procs;
    port->procs = nullptr;
    PictureRecording* recording = port->picture;
    port->picture = nullptr;
    // Black on white lets the pixels move with their colours unchanged.
    RGBColor fg = port->fg, bg = port->bg;
    port->fg = {0, 0, 0};
    port->bg = {0xFFFF, 0xFFFF, 0xFFFF};
    // Source and destination share their pixels, so the overlapping move depends on the snapshot
    // in TransferIntoPort.
    CopyBits(bits, bits, &from, &moved, srcCopy, clip);
    // The colours go back before the fill, so that the background pattern is drawn with the port's
    // own.
    port->fg = fg;
    port->bg = bg;
    qd::FillArea(port, area, port->bkPat, patCopy);
    port->picture = recording;
    port->procs = saved;
    // The caller receives the whole uncovered area, including parts that are not visible at the
    // moment.
    if (updateRgn) qd::WriteRegion(updateRgn, area);
    DisposeRgn(clip);
}
