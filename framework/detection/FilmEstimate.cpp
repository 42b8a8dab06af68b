// One frame placed by rule on a strip whose gaps gave none: a 35 mm frame of the estimate's
// size, or a 120 frame whose format follows from the strip's length.
#include "framework/detection/FilmPositions.h"

#include "framework/detection/ProfileScan.h"
#include "framework/detection/RegionStats.h"

#include <span>

namespace caps {

namespace {

// The film base over the rows y0 to y1 - 1 of the area's columns, as one inner gap.
Divider MeasureBase(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect& area, int32_t y0, int32_t y1)
{
    // Entries 0 and 2 stand for the parts outside the strip and stay zero; the count of 3 makes
    // entry 1 the one inner gap.
    Divider probe{};
    probe.count = 3;
    probe.start[1] = y0;
    probe.end[1] = y1;
    CalcFilmBase(info, data, &area, &probe, 0);
    return probe;
}

// All six limits have to hold, baseMax above a floor and baseMin below a ceiling in each channel.
// A baseMax.red of 2000 passes for model 930 (over 900) but rules out a negative on the other
// models (over 2500).
bool ReadsNegative35(const Divider& d, int32_t model)
{
    const PixelStat& mx = d.baseMax;
    const PixelStat& mn = d.baseMin;
    if (model == kModel930)
        return mx.red > 900 && mx.green > 800 && mx.blue >= 501 && mn.red < 54000 && mn.green < 45000 && mn.blue < 40000;
    return mx.red > 2500 && mx.green > 700 && mx.blue > 400 && mn.red < 59000 && mn.green < 55000 && mn.blue < 54000;
}

// Model 930 starts its frames 63 rows into the area and moves the top onto the frame's edge.
int32_t CorrectedTop(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int32_t left, int32_t right, int32_t t,
                     bool negative)
{
    auto mean = [&](int32_t y0, int32_t y1) { return int(CalcMean(data, info, left, y0, right, y1)); };
    if (negative) {
        // The bands span t - 45 to t + 30. The caller puts t 63 rows into the area, so the highest
        // band still starts 18 rows inside it. The tests run in order and the first that holds
        // decides, shifting the top by 13 or 28 rows.
        const PixelStat low = CalcMinRGB(data, info, left, t, right, t + 14);
        const int meanB = mean(t + 15, t + 30);
        const int minA = CalcMin(data, info, left, t - 15, right, t);
        const int meanA1 = mean(t - 15, t);
        const int meanA2 = mean(t - 30, t - 15);
        const int meanA3 = mean(t - 45, t - 30);
        // Even the darkest values of the band are bright here, so the frame is taken to start
        // below it.
        if (low.red > 31000 && low.green > 17000 && low.blue > 12000)
            return t + 13;
        if (meanB > 2.2 * low.luminance && meanB > 21000 && meanA1 < 15000)
            return t + 28;
        // With minA 6000, meanA2 16000 (over 13200) and low.luminance 14000, the top moves up 13
        // rows.
        if (minA < 16000 && meanA2 > 2.2 * minA && meanA2 > 15000 && low.luminance < 15000)
            return t - 13;
        if (minA < 16000 && meanA2 < 20000 && meanA3 > 1.3 * meanA2)
            return t - 28;
        return t;
    }
    const int high = CalcMax(data, info, left, t, right, t + 14);
    const int meanB = mean(t + 15, t + 30);
    const int highA = CalcMax(data, info, left, t - 15, right, t);
    const int meanA2 = mean(t - 30, t - 15);
    // On positive film a nearly black band counts as lying above the frame, the reverse of the
    // first negative test.
    if (high < 100)
        return t + 13;
    if (meanB < 800)
        return t + 28;
    if (highA > 2000 && meanA2 < 1200 && high > 2000)
        return t - 13;
    return t;
}

// Writes the one frame into the list; it counts unless the frame is black. (The frame may be
// as tall as the area or, on a short 120 strip, taller: it still holds the strip's one frame.)
void PlaceEstimate(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition& list, const CapsRect& area,
                   int32_t width, int32_t top, int32_t length, int32_t format)
{
    // The sum is taken in 64 bits because two int32 edges can overflow. Halving the width drops an
    // odd pixel: 431 gives a frame 430 wide.
    const int64_t centre = (int64_t(area.left) + area.right) / 2;
    CapsRect& r = list.rect[0];
    r = CapsRect{};
    r.left = ClampToInt32(centre - width / 2);
    r.right = ClampToInt32(centre + width / 2);
    r.top = top;
    r.bottom = ClampToInt32(int64_t(top) + length);
    list.format[0] = format;
    list.base[0] = PixelStat{};
    list.method = kMethodEstimated;
    // A black frame leaves count as it was, although entry 0 and method are already overwritten,
    // so the list passed in should hold no frames yet.
    if (CalcMax(data, info, r.left, r.top, r.right, r.bottom) != 0)
        list.count = 1;
}

} // namespace

void GetFilmPositionEstimate(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* positive,
                             FilmPosition* negative, const CapsRect* area, const CapsParameter* p, int mode)
{
    const int64_t height = int64_t(area->bottom) - area->top;
    if (height < p->EstimateLength)
        return;
    bool isNegative = mode == 2;
    // Modes 1 and 2 fix the film as positive or negative; any other mode lets the measured base
    // decide.
    if (mode != 1 && mode != 2) {
        const Divider d = p->Scanner == kModel6120 ? MeasureBase(info, data, *area, area->left, area->right)
                                                   : MeasureBase(info, data, *area, ClampToInt32(int64_t(area->top) + 20),
                                                                 ClampToInt32(int64_t(area->bottom) - 20));
        isNegative = ReadsNegative35(d, p->Scanner);
    }
    const int64_t centre = (int64_t(area->left) + area->right) / 2;
    int32_t top = area->top;
    if (p->Scanner == kModel930 && p->SleeveTopShifted != 1)
        top = CorrectedTop(data, info, ClampToInt32(centre - p->EstimateWidth / 2),
                           ClampToInt32(centre + p->EstimateWidth / 2), ClampToInt32(int64_t(area->top) + 63), isNegative);
    PlaceEstimate(data, info, isNegative ? *negative : *positive, *area, p->EstimateWidth, top, p->EstimateLength,
                  kFormat35Full);
}

void GetFilmPositionEstimateBlowne(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* positive,
                                   FilmPosition* negative, const CapsRect* area, const CapsParameter* p, int mode)
{
    struct Rung {
        int64_t below; // heights below this (and not taken by the rungs before) get this frame
        int32_t length;
        const FilmLength* format;
    };
    // Rungs stand in rising order because the first match is taken. A height of 550 gives a
    // 543-row Blowne70 frame here but a 490-row Blowne45 one in the general table. The frame
    // length comes from these tables; the FilmLength pointer supplies just the format code.
    const Rung model5710[] = {
        {400, 0, nullptr}, {500, 440, &p->Blowne60}, {600, 543, &p->Blowne70}, {666, 600, &p->Blowne80},
        {800, 646, &p->Blowne90}, {892, 880, &p->Blowne120},
    };
    const Rung general[] = {
        {400, 0, nullptr}, {600, 490, &p->Blowne45}, {750, 660, &p->Blowne60}, {900, 814, &p->Blowne70},
        {1000, 900, &p->Blowne80}, {1200, 970, &p->Blowne90}, {1390, 1330, &p->Blowne120},
    };
    const bool is5710 = p->Scanner == kModel5710;
    const int64_t height = int64_t(area->bottom) - area->top;
    const Rung* chosen = nullptr;
    for (const Rung& rung : is5710 ? std::span<const Rung>(model5710) : std::span<const Rung>(general)) {
        if (height < rung.below) {
            chosen = &rung;
            break;
        }
    }
    // No rung means a strip at or above the last limit (892 or 1390 rows), a null format one under
    // 400 rows; both lists then stay as they were.
    if (!chosen || !chosen->format)
        return;

    bool isNegative = mode == 2;
    if (mode != 1 && mode != 2) {
        const Divider d = MeasureBase(info, data, *area, area->top, ClampToInt32(int64_t(area->bottom) - 20));
        // All three channels have to exceed their limits in the same reading; red from baseMax and
        // green from baseMin do not add up to a negative.
        auto above = [&](const PixelStat& s) { return s.red > p->EstimateNPR && s.green > p->EstimateNPG && s.blue > p->EstimateNPB; };
        isNegative = above(d.baseMax) || above(d.baseMin);
    }
    PlaceEstimate(data, info, isNegative ? *negative : *positive, *area, is5710 ? 430 : 640, area->top, chosen->length,
                  chosen->format->type);
}

} // namespace caps
