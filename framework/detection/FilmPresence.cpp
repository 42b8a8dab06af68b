// The film-presence test and the film base of a strip's gaps.
#include "framework/detection/FilmPositions.h"

#include "framework/detection/RegionStats.h"

#include <algorithm>
#include <cstdlib>

namespace caps {

namespace {

// Decides whether a rectangle holds film and measures the film base in the gaps between frames.
// The two halves meet in the divider: CalcFilmBase stores baseMax and baseMin there, and
// DetectFilm compares against whatever base the divider holds when it is called. DetectFilm cuts
// the rectangle into blocks, counts the flat, base-like and extreme ones, and rejects the
// rectangle when one of these shares is too high. The wideGaps mark it sets stays in the divider
// and so affects later calls with reading 2.
bool AnyChannelAbove(const PixelStat& a, const PixelStat& b, int limit)
{
    return a.red > limit || a.green > limit || a.blue > limit || b.red > limit || b.green > limit || b.blue > limit;
}

// Entries of a divider that can be read (a record's count is trusted only up to its table).
int EntryCount(const Divider& divider) { return std::clamp(divider.count, 0, kDividerEntries); }

} // namespace

int DetectFilm(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect rect, Divider* divider,
               const CapsParameter* p, int reading)
{
    if (!divider) {
        // No gaps measured: a fresh divider's zero film base.
        Divider fresh{};
        // Recurses once at most, since the divider is now set; a wideGaps mark is lost with the
        // local record.
        return DetectFilm(data, info, rect, &fresh, p, reading);
    }
    Divider& d = *divider;
    const int i = reading & 1;
    const bool positiveReading = i == 0;

    // Square blocks of side L over the rectangle (as far as it lies on the image).
    const int64_t L = p->DetectLength;
    const Region r = ClipRegion(info, rect.left, rect.top, rect.right, rect.bottom);
    int blocks = 0, flat = 0, filmBase = 0, extreme = 0;
    if (L > 0 && !r.Empty()) {
        const int baseLuminance = d.baseMin.luminance;
        // The strict comparison drops a block that ends exactly on the border: with L = 50, a
        // height of 100 gives one row of blocks and 101 gives two.
        for (int64_t top = r.y0; top < r.y1 - L; top += L) {
            for (int64_t left = r.x0; left < r.x1 - L; left += L) {
                const int x0 = int(left), y0 = int(top), x1 = int(left + L), y1 = int(top + L);
                const int smallest = CalcMin(data, info, x0, y0, x1, y1);
                const int largest = CalcMax(data, info, x0, y0, x1, y1);
                const int mean = int(CalcMean(data, info, x0, y0, x1, y1));
                ++blocks;
                if (largest - smallest < p->DetectDiff[i])
                    ++flat;
                if (std::abs(baseLuminance - mean) < p->DetectDiff[i])
                    ++filmBase;
                // For a positive, even the darkest pixel lies above the limit; for a negative, the
                // darkest pixel lies below it.
                if (positiveReading ? smallest > p->DetectMin[i] : smallest < p->DetectMin[i])
                    ++extreme;
            }
        }
    }

    int wide = 0;
    // The first and last entries are the strip's outer ends, so only the inner gaps are counted.
    for (int e = 1; e <= EntryCount(d) - 2; ++e)
        if (int64_t(d.end[e]) - d.start[e] > p->Sleeve35Half.film_length)
            ++wide;
    if (wide > 1)
        d.wideGaps = 1;

    if (reading == 2 && d.wideGaps == 0 && AnyChannelAbove(d.baseMax, d.baseMin, 3500))
        return 1;
    if (reading == 3) {
        // More than two entries means an inner gap existed, yet its base came out as zero.
        if (d.baseMax.luminance == 0 && d.count > 2)
            return 1;
        if (AnyChannelAbove(d.baseMax, d.baseMin, p->DetectLuminance))
            return 1;
    }
    // Without a whole block every ratio is 0 / 0 and no test fires.
    if (blocks == 0)
        return 0;
    const double n = blocks;
    // The limits are strict: 5 flat blocks of 10 against a ratio of 0.5 do not reject.
    if (flat / n > p->DetectRatio1[i] || filmBase / n > p->DetectRatio2[i] || extreme / n > p->DetectRatio3[i])
        return 1;
    return 0;
}

int CalcFilmBase(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect* area, Divider* divider,
                 int flags)
{
    PixelStat darkest{65535, 65535, 65535, 65535};
    PixelStat brightest{0, 0, 0, 0};
    // With five entries the gaps 1 to 3 are measured; with both flags set, only gap 2.
    const int first = flags & kBaseSkipFirstGap ? 2 : 1;
    const int last = EntryCount(*divider) - (flags & kBaseSkipLastGap ? 2 : 1);
    for (int e = first; e < last; ++e) {
        const int y0 = std::max(divider->start[e], 0);
        const int y1 = std::min(divider->end[e], int32_t(info->height));
        for (int y = y0; y < y1; ++y) {
            PixelStat rowMax = CalcMaxRGB(data, info, area->left, y, area->right, y + 1);
            PixelStat rowMin = CalcMinRGB(data, info, area->left, y, area->right, y + 1);
            // Despite the names, baseMax becomes the darkest of the row maxima and baseMin the
            // brightest of the row minima.
            if (rowMax.luminance < darkest.luminance)
                darkest = rowMax;
            if (rowMin.luminance > brightest.luminance)
                brightest = rowMin;
        }
    }
    // Still at the start value when no row was measured; zero is what DetectFilm reads as no base.
    if (darkest.luminance == 65535)
        darkest = PixelStat{0, 0, 0, 0};
    divider->baseMax = darkest;
    divider->baseMin = brightest;
    return 0;
}

} // namespace caps
