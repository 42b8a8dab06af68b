// The cut of one area out of the whole-area image: straightened, or as a plain rectangle, and
// the conversions between the system's polygons and the detector's picture records.
//
// Straightening: the polygon's corners, in the image's own pixels, place the photo's upright
// frame (as the detector's cut does, with its margin of 5 work pixels all round); the frame is
// sampled into an 8-bit upright image on which the detector's trimming finds the photo's edges
// (and cuts a white border off when asked). An 8- or 24-bit area is that image, trimmed; any
// other depth is sampled again from the image itself, so a 16-bit area stays 16-bit and a black
// and white one takes its bits from the image. The frame is planned from the corners as they
// are, not rounded to the detector's work pixels, so the turn is as exact as the corners.
#include "framework/film/CMultiCropThread.h"

#include "framework/detection/MultiPhotoCutout.h"
#include "framework/detection/MultiPhotoCutoutSteps.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoTypes.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/film/MultiCropPixels.h"
#include "framework/film/MultiCropSettings.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace multicrop;

namespace {

// The detector's cut samples this many work pixels around the photo, for its edge search.
constexpr double kMarginWorkPixels = 5;
constexpr uint64_t kRecordLimit = std::numeric_limits<uint16_t>::max();

// The upright frame of a photo: output pixel (i, j), centre at (i + 0.5, j + 0.5), lies at
// origin + (i + 0.5 - marginX) across + (j + 0.5 - marginY) down in the image's pixels (edges
// at whole values), across and down being one output pixel along the photo's top and side.
struct Frame {
    double originX, originY;
    double acrossX, acrossY;
    double downX, downY;
    double marginX, marginY;
    uint64_t width, height;

    void At(double i, double j, double& x, double& y) const
    {
        const double a = i + 0.5 - marginX, d = j + 0.5 - marginY;
        x = originX + a * acrossX + d * downX;
        y = originY + a * acrossY + d * downY;
    }
};

// The frame of corners 0 (the top's start), 1 (its end) and 3 (the side's end), in the image's
// pixels at x and y resolutions: lengths are measured in inches, so the output keeps the image's
// resolutions whatever the turn.
bool PlanFrame(const SPoly& poly, const SMCImageInfo& source, double basis, Frame& frame)
{
    const double xr = source.xResolution, yr = source.yResolution;
    const double x0 = (poly.corners[0].h - source.originX) / xr, y0 = (poly.corners[0].v - source.originY) / yr;
    const double tx = (poly.corners[1].h - poly.corners[0].h) / xr, ty = (poly.corners[1].v - poly.corners[0].v) / yr;
    const double sx = (poly.corners[3].h - poly.corners[0].h) / xr, sy = (poly.corners[3].v - poly.corners[0].v) / yr;
    const double top = std::hypot(tx, ty), side = std::hypot(sx, sy);
    if (!(top > 0) || !(side > 0))
        return false;
    const double ux = tx / top, uy = ty / top;
    frame.originX = x0 * xr;
    frame.originY = y0 * yr;
    frame.acrossX = ux;                // one x pixel along the top, in inches x xr
    frame.acrossY = uy * yr / xr;
    frame.downX = -uy * xr / yr;       // one y pixel down the side
    frame.downY = ux;
    frame.marginX = kMarginWorkPixels * xr / basis;
    frame.marginY = kMarginWorkPixels * yr / basis;
    const double width = 2 * frame.marginX + std::trunc(top * xr);
    const double height = 2 * frame.marginY + std::trunc(side * yr);
    if (!(width >= 1 && height >= 1 && width < 4e9 && height < 4e9))
        return false;
    frame.width = uint64_t(width);
    frame.height = uint64_t(height);
    return true;
}

// The 8-bit upright image of the frame, every g-th pixel each way (the block's centre), in a
// record of the detector.
SInt16 UprightCopy(const SMCImageInfo& source, const Frame& frame, uint32_t g, caps::mc::CutImage& upright,
                   Block& data)
{
    const PixelLayout layout = LayoutOf(source.colorMode);
    const uint64_t w = frame.width / g, h = frame.height / g;
    data = NewBlock(w * h * layout.samples);
    if (!data)
        return multicaps::MemoryError();
    for (uint64_t j = 0; j < h; ++j) {
        uint8_t* row = data.get() + j * w * layout.samples;
        for (uint64_t i = 0; i < w; ++i) {
            double x, y;
            frame.At(double(i * g) + (double(g) - 1) / 2, double(j * g) + (double(g) - 1) / 2, x, y);
            SampleEightBit(source, layout, x - 0.5, y - 0.5, row + i * layout.samples);
        }
    }
    upright.info = caps::MC_IMAGE_INFO{uint16_t(w), uint16_t(h), uint16_t(source.xResolution / g),
                                       uint16_t(source.yResolution / g), uint16_t(w * layout.samples),
                                       uint16_t(8 * layout.samples), 0, 0};
    upright.data = data.get();
    return noErr;
}

SInt16 Straighten(SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result, unsigned char trimFlag)
{
    if (!source.data || source.width == 0 || source.height == 0 || source.xResolution == 0 ||
        source.yResolution == 0 || source.rowBytes < RowBytesOf(source.colorMode, source.width))
        return paramErr;
    if (const SInt16 e = ReadDetectorSettings())
        return e;
    const caps::MC_PARAM p = caps::mcParam;
    if (p.BasisResolution <= 0)
        return memFullErr;  // settings the cut cannot work with, as the detector answers them
    // The corners lie on the bounding rectangle or inside it.
    for (TPoint<double>& corner : poly.corners) {
        corner.h = std::max(corner.h, poly.bounds.left);
        corner.v = std::max(corner.v, poly.bounds.top);
        corner.h = std::min(corner.h, poly.bounds.right);
        corner.v = std::min(corner.v, poly.bounds.bottom);
    }
    Frame frame;
    if (!PlanFrame(poly, source, p.BasisResolution, frame))
        return multicaps::kNothingUsable;
    const PixelLayout layout = LayoutOf(source.colorMode);
    // The detector's records hold 16-bit sizes: a larger photo's edges are found on a copy
    // with every g-th pixel.
    uint32_t g = 1;
    while ((frame.width / g) * layout.samples > kRecordLimit || frame.height / g > kRecordLimit)
        ++g;
    caps::mc::CutImage upright;
    Block uprightData;
    if (const SInt16 e = UprightCopy(source, frame, g, upright, uprightData))
        return e;
    if (upright.info.width == 0 || upright.info.height == 0)
        return multicaps::kNothingUsable;
    const caps::mc::WorkSteps steps{int(upright.info.xResolution) / p.BasisResolution,
                                    int(upright.info.yResolution) / p.BasisResolution};
    caps::mc::Box kept{0, 0, upright.info.width, upright.info.height};
    if (steps.x > 0 && steps.y > 0) {
        const int flags = (trimFlag & 1) ? caps::kMcTrimWhiteBorder : 0;
        kept = layout.samples == 3 ? caps::mc::TrimmedBox<caps::Pixel24>(upright, flags, p, steps)
                                   : caps::mc::TrimmedBox<caps::Pixel8>(upright, flags, p, steps);
    }
    if (kept.right <= kept.left || kept.bottom <= kept.top)
        return multicaps::kNothingUsable;
    const uint64_t width = uint64_t(kept.right - kept.left) * g, height = uint64_t(kept.bottom - kept.top) * g;
    const uint64_t rowBytes = RowBytesOf(source.colorMode, width);
    if (width > std::numeric_limits<uint32_t>::max() || height > std::numeric_limits<uint32_t>::max())
        return multicaps::kImageMemory;
    Block out = NewBlock(rowBytes * height);
    if (!out)
        return multicaps::MemoryError();
    if (!layout.bits && layout.bytes == 1 && g == 1) {
        // The 8-bit upright image is the area itself.
        for (uint64_t j = 0; j < height; ++j)
            std::memcpy(out.get() + j * rowBytes,
                        upright.data + (uint64_t(kept.top) + j) * upright.info.rowBytes + uint64_t(kept.left) * layout.samples,
                        rowBytes);
    } else {
        const uint64_t pixelBytes = uint64_t(layout.samples) * layout.bytes;
        for (uint64_t j = 0; j < height; ++j) {
            uint8_t* row = out.get() + j * rowBytes;
            for (uint64_t i = 0; i < width; ++i) {
                double x, y;
                frame.At(double(uint64_t(kept.left) * g + i), double(uint64_t(kept.top) * g + j), x, y);
                if (layout.bits)
                    SamplePixel(source, layout, x - 0.5, y - 0.5, row + i / 8, uint32_t(i % 8));
                else
                    SamplePixel(source, layout, x - 0.5, y - 0.5, row + i * pixelBytes, 0);
            }
        }
    }
    result.colorMode = source.colorMode;
    result.width = uint32_t(width);
    result.height = uint32_t(height);
    result.rowBytes = uint32_t(rowBytes);
    result.xResolution = source.xResolution;
    result.yResolution = source.yResolution;
    // The upright photo stands where its rectangle starts.
    result.originX = uint32_t(std::clamp(std::trunc(poly.bounds.left), 0.0, 4294967295.0));
    result.originY = uint32_t(std::clamp(std::trunc(poly.bounds.top), 0.0, 4294967295.0));
    result.data = out.release();
    return noErr;
}

} // namespace

SInt16 CMultiCropThread::DoAdjustImage(SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result,
                                       unsigned char trimFlag)
{
    result = SMCImageInfo{};
    SPoly work = poly;
    try {
        const SInt16 e = Straighten(work, source, result, trimFlag);
        if (e != noErr) {
            kDisposePtr(reinterpret_cast<char*>(result.data));
            result = SMCImageInfo{};
        }
        return e;
    } catch (const std::bad_alloc&) {
        kDisposePtr(reinterpret_cast<char*>(result.data));
        result = SMCImageInfo{};
        return memFullErr;
    }
}

SInt16 CMultiCropThread::DoAdjustImageSelf(const SPoly& poly, const SMCImageInfo& source, SMCImageInfo& result)
{
    result = SMCImageInfo{};
    if (!source.data || source.rowBytes < RowBytesOf(source.colorMode, source.width))
        return paramErr;
    // The rectangle in the image's pixels, cut to the image: an area from another image or a
    // frame reaching past the glass reads nothing outside it.
    auto edge = [](double v, uint32_t origin, uint32_t limit) {
        const double at = std::trunc(v) - double(origin);
        return at <= 0 ? 0u : uint32_t(std::min<double>(at, limit));
    };
    const uint32_t left = edge(poly.bounds.left, source.originX, source.width);
    const uint32_t right = edge(poly.bounds.right, source.originX, source.width);
    const uint32_t top = edge(poly.bounds.top, source.originY, source.height);
    const uint32_t bottom = edge(poly.bounds.bottom, source.originY, source.height);
    if (right <= left || bottom <= top)
        return multicaps::kNothingUsable;
    const uint32_t width = right - left, height = bottom - top;
    const uint64_t rowBytes = RowBytesOf(source.colorMode, width);
    Block out = NewBlock(rowBytes * height);
    if (!out)
        return multicaps::MemoryError();
    const PixelLayout layout = LayoutOf(source.colorMode);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = source.data + uint64_t(top + y) * source.rowBytes;
        uint8_t* to = out.get() + uint64_t(y) * rowBytes;
        if (layout.bits) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t at = left + x;
                if (from[at / 8] & (0x80 >> (at % 8)))
                    to[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        } else {
            std::memcpy(to, from + uint64_t(left) * layout.samples * layout.bytes, rowBytes);
        }
    }
    result = source;
    result.width = width;
    result.height = height;
    result.rowBytes = uint32_t(rowBytes);
    result.originX = source.originX + left;
    result.originY = source.originY + top;
    result.data = out.release();
    return noErr;
}

// ---- Polygons and picture records ----

void CMultiCropThread::Poly2Picinfo(const SPoly* poly, caps::MC_PICTURE_INFO* picture)
{
    if (!poly || !picture)
        return;
    auto whole = [](double v) { return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); };
    picture->bounds = caps::MC_RECT{whole(poly->bounds.left), whole(poly->bounds.top), whole(poly->bounds.right),
                                    whole(poly->bounds.bottom)};
    for (int k = 0; k < 4; ++k)
        picture->corner[k] = caps::MC_POINT{whole(poly->corners[k].h), whole(poly->corners[k].v)};
}

void CMultiCropThread::Picinfo2Poly(const caps::MC_PICTURE_INFO* picture, SPoly* poly)
{
    if (!poly || !picture)
        return;
    poly->bounds.SetRect(picture->bounds.left, picture->bounds.top, picture->bounds.right, picture->bounds.bottom);
    for (int k = 0; k < 4; ++k)
        poly->corners[k] = TPoint<double>(picture->corner[k].x, picture->corner[k].y);
}

void CMultiCropThread::SetRect2Point(SPoly& poly) { poly = SPoly(poly.bounds); }

void CMultiCropThread::CalculateChangeRes(double fromRes, const SPoly& in, double toRes, SPoly& out)
{
    TRect<double> bounds;
    GetContrastBounds(SInt16(fromRes), in.bounds, SInt16(toRes), bounds);
    SPoly converted(bounds);
    for (int k = 0; k < 4; ++k)
        converted.corners[k] = TPoint<double>(ConvertRes_<double>(in.corners[k].h, fromRes, toRes),
                                              ConvertRes_<double>(in.corners[k].v, fromRes, toRes));
    out = converted;
}
