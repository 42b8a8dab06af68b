#include "framework/detection/Snakes.h"

#include "framework/detection/ProfileScan.h"
#include "framework/detection/RegionStats.h"

namespace caps {

namespace {

// The four sides with what differs between them: where the side lies, which way its scan goes
// inward, and how a found position becomes the side (the adjust moves it inward).
enum class Side { left, right, top, bottom };

bool IsHorizontal(Side side) { return side == Side::left || side == Side::right; }

int32_t& Coordinate(CapsRect& r, Side side)
{
    switch (side) {
    case Side::left: return r.left;
    case Side::right: return r.right;
    case Side::top: return r.top;
    default: return r.bottom;
    }
}

int32_t CoordinateOf(const CapsRect& r, Side side)
{
    CapsRect copy = r;
    return Coordinate(copy, side);
}

double& Strength(CapsRect& r, Side side)
{
    switch (side) {
    case Side::left: return r.edgeLeft;
    case Side::right: return r.edgeRight;
    case Side::top: return r.edgeTop;
    default: return r.edgeBottom;
    }
}

int32_t Placed(int64_t position, Side side, const SnakesParameter& sp)
{
    switch (side) {
    case Side::left: return ClampToInt32(position + sp.LeftAdjust);
    case Side::right: return ClampToInt32(position - sp.RightAdjust);
    case Side::top: return ClampToInt32(position + sp.TopAdjust);
    default: return ClampToInt32(position - sp.BottomAdjust);
    }
}

int Limit(const CAPS2_IMAGE_INFO* info, Side side) { return IsHorizontal(side) ? info->width : info->height; }

// The profile value at a column (over the rectangle's rows) or a row (over its columns).
template <class Statistic> auto ProfileOf(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect& r, Side side, Statistic statistic)
{
    return [=](int p) -> double {
        if (IsHorizontal(side))
            return statistic(data, info, p, r.top, p + 1, r.bottom);
        return statistic(data, info, r.left, p, r.right, p + 1);
    };
}

// SnakesMount's range of one side, as the routine itself cuts it to the image.
ProfileRange MountRange(const CapsRect& r, Side side, const SnakesParameter& sp, const CAPS2_IMAGE_INFO* info)
{
    const int64_t last = int64_t(Limit(info, side)) - 1;
    const int64_t range = IsHorizontal(side) ? sp.Xrange : sp.Yrange;
    const int64_t at = CoordinateOf(r, side);
    if (side == Side::left || side == Side::top)
        return {std::max<int64_t>(at, 0), std::min<int64_t>(at + range, last), true};
    return {std::min<int64_t>(at, last), std::max<int64_t>(at - range, 0), false};
}

void RefineMountSide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect& r, Side side, const SnakesParameter& sp)
{
    double greatest = 0.0;
    WalkProfile(MountRange(r, side, sp, info), ProfileOf(data, info, r, side, CalcMax), [&](int p, double step) {
        if (step <= greatest)
            return true;
        greatest = step;
        if (step <= sp.MaxDiff)
            return true;
        Coordinate(r, side) = Placed(p, side, sp);
        return false;
    });
}

// The greatest rise from the range's start; the scan ends at a rise above MaxDiff.
void RefinePosSide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect& r, Side side, ProfileRange range,
                   const SnakesParameter& sp)
{
    double greatest = 0.0;
    int32_t placed = Coordinate(r, side);
    WalkProfile(range.Clipped(Limit(info, side)), ProfileOf(data, info, r, side, CalcMean), [&](int p, double step) {
        if (step <= greatest)
            return true;
        greatest = step;
        placed = Placed(p, side, sp);
        return step <= sp.MaxDiff;
    });
    Coordinate(r, side) = placed;
    Strength(r, side) = greatest;
}

// The greatest rise and the greatest fall; the fall wins when the rise is less than ratio
// times it.
void RefineNegSide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect& r, Side side, ProfileRange range,
                   const SnakesParameter& sp)
{
    const int32_t at = Coordinate(r, side);
    double rise = 1.0, fall = 1.0;
    int64_t risePosition = at, fallPosition = at;
    WalkProfile(range.Clipped(Limit(info, side)), ProfileOf(data, info, r, side, CalcMean), [&](int p, double step) {
        if (-step > fall)
            fall = -step, fallPosition = p;
        if (step > rise)
            rise = step, risePosition = p;
        return true;
    });
    const double ratio = IsHorizontal(side) ? sp.RatioX : sp.RatioY;
    if (rise < sp.MinDiff && fall < sp.MinDiff) {
        Coordinate(r, side) = Placed(at, side, sp);
        Strength(r, side) = 0.0;
    } else if (rise / fall < ratio) {
        Coordinate(r, side) = Placed(fallPosition, side, sp);
        Strength(r, side) = fall;
    } else {
        Coordinate(r, side) = Placed(risePosition, side, sp);
        Strength(r, side) = rise;
    }
}

// Both bands beside the frame's sides bright and smooth, as bare film base inside a panorama
// mask is.
bool LooksPanorama(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect& r, const PanoramaParameter& pano)
{
    const int a0 = ClampToInt32(int64_t(r.left) + pano.RangeS), a1 = ClampToInt32(int64_t(r.left) + pano.RangeE);
    const int b0 = ClampToInt32(int64_t(r.right) - pano.RangeE), b1 = ClampToInt32(int64_t(r.right) - pano.RangeS);
    return CalcMean(data, info, a0, r.top, a1, r.bottom) > pano.Mean &&
           CalcMean(data, info, b0, r.top, b1, r.bottom) > pano.Mean &&
           CalcSigma(data, info, a0, r.top, a1, r.bottom) < pano.Sigma &&
           CalcSigma(data, info, b0, r.top, b1, r.bottom) < pano.Sigma;
}

} // namespace

void SnakesMount(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, const SnakesParameter* sp)
{
    rect->edgeLeft = rect->edgeRight = rect->edgeTop = rect->edgeBottom = kUnmeasuredEdge;
    for (Side side : {Side::left, Side::right, Side::top, Side::bottom})
        RefineMountSide(data, info, *rect, side, *sp);
}

void SnakesPos(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, CapsRect strip,
               const SnakesParameter* sp)
{
    CapsRect& r = *rect;
    const int64_t x = sp->Xrange, y = sp->Yrange;
    RefinePosSide(data, info, r, Side::left, {r.left, r.left + x, true}, *sp);
    RefinePosSide(data, info, r, Side::right, {r.right, r.right - x, false}, *sp);

    ProfileRange top{r.top - y, r.top + y, true};
    if (strip.top > top.start)
        top.start = int64_t(strip.top) - 5;
    RefinePosSide(data, info, r, Side::top, top, *sp);

    // Near the strip's end the scan starts 2 rows past it (the top's starts 5 rows before the
    // strip): a strip cut close below its last picture has its last rows on that picture's edge,
    // and a scan starting above them would take the picture's bottom from inside it.
    ProfileRange bottom{r.bottom + y, r.bottom - y, false};
    if (strip.bottom < bottom.start)
        bottom = {int64_t(strip.bottom) + 2, int64_t(strip.bottom) - 2 * y, false};
    RefinePosSide(data, info, r, Side::bottom, bottom, *sp);
}

void SnakesNeg(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* rect, CapsRect strip,
               const SnakesParameter* sp, const PanoramaParameter* pano)
{
    CapsRect& r = *rect;
    const int64_t s = pano && LooksPanorama(data, info, r, *pano) ? pano->Length : 0;
    const int64_t x = sp->Xrange, y = sp->Yrange;
    RefineNegSide(data, info, r, Side::left, {r.left + s, r.left + s + x, true}, *sp);
    RefineNegSide(data, info, r, Side::right, {r.right - s, r.right - s - x, false}, *sp);

    ProfileRange top{r.top - y, r.top + y, true};
    if (strip.top > top.start)
        top = {int64_t(strip.top) + 1, int64_t(strip.top) + 2 * y, true};
    RefineNegSide(data, info, r, Side::top, top, *sp);

    ProfileRange bottom{r.bottom + y, r.bottom - y, false};
    if (strip.bottom < bottom.start)
        bottom = {int64_t(strip.bottom) - 1, int64_t(strip.bottom) - 2 * y, false};
    RefineNegSide(data, info, r, Side::bottom, bottom, *sp);
}

} // namespace caps
