// The infrared band onto the visible geometry: resampling, holder shadows, horizontal shift.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libs/dustremoval/VoraBatches.h"
#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {
namespace {

// Both bands must have one channel of 8 bits, since the stages below step one byte per pixel. The
// reason for a refusal goes to code, which is left untouched on success.
bool CheckMaskFormat(const tagVORA1_IMAGE_INFO* info, unsigned char* code)
{
    if (info->bColors != 1) {
        *code = kVoraBadColors;
        return false;
    }
    if (info->bBits != 8) {
        *code = kVoraBadBits;
        return false;
    }
    return true;
}

// The most sampled positions kept for one edge. The list is shared by the four edges and by
// successive calls, each edge filling it again from index 0, so calls must not overlap.
constexpr size_t kShadowListSize = 9472;
UInt16 wShadowHeight[kShadowListSize];

}  // namespace

// Sorts the caller's list in place. An even count gives the truncated mean of the middle two: 3,
// 4, 9, 2 sorts to 2, 3, 4, 9 and yields 7 / 2 = 3.
UInt32 ShadowMedian(UInt16* list, size_t n)
{
    if (n == 0)
        return 0;
    std::sort(list, list + n);
    if (n % 2)
        return list[n / 2];
    return (UInt32(list[n / 2 - 1]) + list[n / 2]) / 2;
}

// Works out the source column of each mask column once, since the correction is the same on every
// line, then interpolates between two neighbouring infrared pixels. Lines map one to one, and
// extra infrared lines are not read.
unsigned char IrScaleDown(const UInt8* infrared, const tagVORA1_IMAGE_INFO* irInfo, UInt8* mask,
                          const tagVORA1_IMAGE_INFO* maskInfo, const tagCOEFFICIENT_PARAM* coef,
                          UInt16 interval, StageCallback callback)
{
    if (!infrared || !irInfo || !mask || !maskInfo || !coef)
        return kVoraNullArgument;
    // The progress test below takes a remainder by interval, so zero has to be refused first.
    if (interval == 0)
        return kVoraOutOfRange;
    unsigned char code = 0;
    if (!CheckMaskFormat(irInfo, &code))
        return code;
    if (!IsVoraResolution(irInfo->dwXResolution))
        return kVoraBadResolution;
    const float k = ResolutionFactor(irInfo->dwXResolution);
    if (irInfo->dwXResolution != irInfo->dwYResolution ||
        maskInfo->dwXResolution != irInfo->dwXResolution)
        return kVoraBadResolution;
    if (!CheckMaskFormat(maskInfo, &code))
        return code;
    if (maskInfo->dwYResolution != irInfo->dwYResolution)
        return kVoraBadResolution;
    // The infrared line has spare columns on both sides for the correction to reach into. With k =
    // 1 a mask 1000 wide needs an infrared line of 1120 that starts 60 columns further left. Two
    // columns are the minimum because each output pixel reads a pair.
    if (irInfo->dwWidth != UInt32(float(maskInfo->dwWidth) + k * 120.0f) || irInfo->dwWidth < 2 ||
        irInfo->dwHeight < maskInfo->dwHeight)
        return kVoraBadSize;
    if (UInt64(maskInfo->dwLeftOffset) != UInt64(irInfo->dwLeftOffset) + UInt32(k * 60.0f))
        return kVoraBadPosition;

    const float c = float(coef->lCenter) * k;
    const float irLeft = float(irInfo->dwLeftOffset);
    const SInt64 width = maskInfo->dwWidth;
    const SInt64 lines = maskInfo->dwHeight;
    // Each column's source column s and fraction f, then the columns resampled in batches.
    std::vector<SInt64> source(static_cast<size_t>(width));
    std::vector<float> fraction(static_cast<size_t>(width));
    for (SInt64 i = 0; i < width; ++i) {
        float C = float(i) + float(maskInfo->dwLeftOffset);
        float diff = c - C;
        // The polynomial takes the distance from the centre in units of k = 1, and its result is
        // scaled back by k, so one coefficient set serves each resolution.
        double b = double(std::fabs(diff) / k);
        float H = float(k * (coef->dCoef1 * b + coef->dCoef2 * b * b + coef->dCoef3 * b * b * b +
                             coef->dCoef4 * b * b * b * b));
        // A positive H moves the source away from the centre on both sides. With k = 1, c = 500,
        // dCoef1 = 0.01 and the other coefficients 0, C = 300 gives b = 200, H = 2 and J = 298. If
        // irLeft is 100, then s = 198 and f = 0.
        float J = diff > 0 ? C - H : C + H;
        SInt64 s = 0;
        if (J >= irLeft) {
            // A position far beyond the line (or not a number) takes the last two columns.
            double t = std::trunc(double(J)) - double(irInfo->dwLeftOffset);
            s = t < double(irInfo->dwWidth) ? SInt64(t) : SInt64(irInfo->dwWidth);
        }
        // Both s and s + 1 must lie inside the line. After this limit f can exceed 1, just as it
        // is negative when J lies left of the line.
        if (s > SInt64(irInfo->dwWidth) - 2)
            s = SInt64(irInfo->dwWidth) - 2;
        float f = J - (irLeft + float(s));
        // A non-finite fraction would reach the conversion to int in the batch below, whose result
        // C++ leaves undefined.
        if (!std::isfinite(f))
            f = 0;
        source[size_t(i)] = s;
        fraction[size_t(i)] = f;
    }
    const SInt64 irStride = irInfo->dwRowBytes, maskStride = maskInfo->dwRowBytes;
    constexpr SInt64 kBatchColumns = 4 * kBatchLines;
    const size_t grain = size_t(65536 / kBatchColumns);
    const bool completed = InColumnBatches(
        width, lines, kBatchColumns, grain,
        [&](SInt64 first, SInt64 end, SInt64 from, SInt64 to) {
            for (SInt64 y = from; y < to; ++y) {
                const UInt8* row = infrared + y * irStride;
                UInt8* out = mask + y * maskStride;
                for (SInt64 i = first; i < end; ++i) {
                    const int a = row[source[size_t(i)]];
                    // The step is cut towards zero, not rounded: a = 100 and n = 110 give 103 for
                    // f = 0.37 and 85 for f = -1.5.
                    const int n = row[source[size_t(i)] + 1];
                    // Extrapolation beyond either end is held inside the 8-bit range.
                    const float level = float(a) + std::trunc(float(n - a) * fraction[size_t(i)]);
                    out[i] = UInt8(level <= 0.0f ? 0 : level >= 255.0f ? 255 : int(level));
                }
            }
        },
        [&](SInt64 i) {
            // A callback answer of 1 stops the work and leads to kVoraCancelled; the stage is then
            // not counted.
            return i % interval == 0 && Report(callback, UInt32(i * 100 / width)) == 1;
        });
    if (!completed)
        return kVoraCancelled;
    CountStage(callback);
    return kVoraOk;
}

// Measures how deep the darkness reaches in from each edge, then paints the shadowed strips with
// the mean of the brighter pixels.
unsigned char IrShadowErase(UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo,
                            const tagCORRECT_PARAM* param)
{
    if (!mask || !maskInfo)
        return kVoraNullArgument;
    unsigned char code = 0;
    if (!CheckMaskFormat(maskInfo, &code))
        return code;
    // The margin is painted beyond the measured depth, and step is the number of positions left
    // out between samples, so 800 and 1200 sample every third line or column.
    SInt64 margin = 0, step = 0;
    switch (maskInfo->dwXResolution) {
    case 400: case 600: margin = 6; step = 1; break;
    case 800: case 1200: margin = 12; step = 2; break;
    case 1600: case 2400: margin = 24; step = 4; break;
    case 3200: case 4800: margin = 48; step = 8; break;
    default: return kVoraBadResolution;
    }
    if (!IsVoraResolution(maskInfo->dwYResolution) ||
        maskInfo->dwYResolution != maskInfo->dwXResolution)
        return kVoraBadResolution;
    const SInt64 width = maskInfo->dwWidth;
    const SInt64 height = maskInfo->dwHeight;
    const SInt64 stride = maskInfo->dwRowBytes;
    const int floor = param->wIrFloor;
    if (width == 0 || height == 0)
        return kVoraOk;
    auto at = [&](SInt64 x, SInt64 y) -> UInt8& { return mask[y * stride + x]; };

    // One edge: from `start` towards `end` along the walk, for every sampled position across.
    // Returns whether the edge is shadowed, with the median of the first bright positions.
    auto edge = [&](bool vertical, bool fromStart, UInt32* median) {
        SInt64 across = vertical ? width : height;
        SInt64 along = vertical ? height : width;
        size_t n = 0;
        bool shadowed = false;
        for (SInt64 p = 0; p < across; p += step + 1) {
            SInt64 q = fromStart ? 0 : along - 1;
            for (;;) {
                UInt8 level = vertical ? at(p, q) : at(q, p);
                // A level equal to the floor still counts as dark. The walk ends at the first
                // brighter pixel, or on the far edge when the whole line or column is dark.
                if (level > floor)
                    break;
                shadowed = true;
                if (fromStart ? q == along - 1 : q == 0)
                    break;
                q += fromStart ? 1 : -1;
            }
            // Samples beyond the list's capacity can still set shadowed but have no say in the
            // median.
            if (n < kShadowListSize)
                wShadowHeight[n++] = UInt16(q);
        }
        *median = ShadowMedian(wShadowHeight, n);
        std::memset(wShadowHeight, 0, sizeof wShadowHeight);
        UInt32 clear = fromStart ? 0 : UInt32(along - 1);
        // One dark sample is not enough: the median must have left the edge too. From the top,
        // depths 0, 0, 40, 0, 0 have median 0 and count as clear, while 30, 31, 0, 32, 30 have
        // median 30 and count as shadow.
        return shadowed && *median != clear;
    };

    // All four edges are measured before anything is painted, because a painted strip would look
    // bright to the next walk.
    UInt32 top = 0, bottom = 0, left = 0, right = 0;
    bool isTop = edge(true, true, &top);
    bool isBottom = edge(true, false, &bottom);
    bool isLeft = edge(false, true, &left);
    bool isRight = edge(false, false, &right);
    if (!isTop && !isBottom && !isLeft && !isRight)
        return kVoraOk;

    UInt64 sum = 0, count = 0;
    for (SInt64 y = 0; y < height; ++y)
        for (SInt64 x = 0; x < width; ++x)
            if (at(x, y) > floor) {
                sum += at(x, y);
                ++count;
            }
    // A mask with no pixel above the floor offers no level to paint with, so it stays as it is.
    if (count == 0)
        return kVoraOk;
    const UInt8 fill = UInt8(sum / count);
    auto fillLines = [&](SInt64 from, SInt64 to) {
        for (SInt64 y = from; y <= to; ++y)
            std::memset(mask + y * stride, fill, size_t(width));
    };
    auto fillColumns = [&](SInt64 from, SInt64 to) {
        for (SInt64 y = 0; y < height; ++y)
            std::memset(mask + y * stride + from, fill, size_t(to - from + 1));
    };
    if (isTop)
        fillLines(0, std::min<SInt64>(height - 1, top + margin));
    if (isBottom)
        fillLines(std::max<SInt64>(0, SInt64(bottom) - margin), height - 1);
    if (isLeft)
        fillColumns(0, std::min<SInt64>(width - 1, left + margin));
    if (isRight)
        fillColumns(std::max<SInt64>(0, SInt64(right) - margin), width - 1);
    return kVoraOk;
}

unsigned char IrMove(UInt8* mask, const tagVORA1_IMAGE_INFO* maskInfo, SInt8 slideH,
                     const UInt32* histogram, const tagCORRECT_PARAM* param, UInt16 interval,
                     StageCallback callback)
{
    if (!mask || !maskInfo)
        return kVoraNullArgument;
    // A zero slide succeeds before the histogram and the format are looked at, so neither has to
    // be valid then.
    if (slideH == 0)
        return kVoraOk;
    if (slideH < -10 || slideH > 10)
        return kVoraBadParam;
    if (!histogram)
        return kVoraNullArgument;
    unsigned char code = 0;
    if (!CheckMaskFormat(maskInfo, &code))
        return code;
    if (!IsVoraResolution(maskInfo->dwXResolution) || !IsVoraResolution(maskInfo->dwYResolution) ||
        maskInfo->dwXResolution != maskInfo->dwYResolution)
        return kVoraBadResolution;
    UInt64 sum = 0, count = 0;
    for (int level = param->wIrFloor + 1; level < 256; ++level) {
        sum += UInt64(level) * histogram[level];
        count += histogram[level];
    }
    // The columns uncovered by the shift get the mean level above the floor, taken from the
    // histogram's 256 counts, or 255 when nothing lies above it.
    const UInt8 fill = count ? UInt8(sum / count) : 255;
    const SInt64 width = maskInfo->dwWidth;
    const SInt64 height = maskInfo->dwHeight;
    SInt64 p = SInt64(slideH) * param->wSlideStepH;
    // Limiting the shift to the width keeps the length of the move from going negative; at the
    // limit the whole line becomes fill.
    SInt64 shift = std::min<SInt64>(p < 0 ? -p : p, width);
    for (SInt64 y = 0; y < height; ++y) {
        UInt8* line = mask + y * SInt64(maskInfo->dwRowBytes);
        // A negative slide moves the line left: slideH = -3 with a step of 4 shifts by 12 and
        // fills the last 12 columns. Source and target overlap, hence memmove.
        if (p < 0) {
            std::memmove(line, line + shift, size_t(width - shift));
            std::memset(line + width - shift, fill, size_t(shift));
        } else {
            std::memmove(line + shift, line, size_t(width - shift));
            std::memset(line, fill, size_t(shift));
        }
        // Here an interval of 0 turns reporting off. A cancel leaves the lines up to y shifted and
        // the rest unshifted.
        if (interval && y % interval == 0 && Report(callback, UInt32(y * 100 / height)) == 1)
            return kVoraCancelled;
    }
    CountStage(callback);
    return kVoraOk;
}

}  // namespace quenby
