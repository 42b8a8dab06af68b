// The film strip lying in one strip area of a sleeve holder, and the first strip area of the
// contact-sensor models.
#include "framework/detection/StripAreas.h"

#include "framework/detection/ProfileScan.h"
#include "framework/detection/RegionStats.h"
#include "framework/detection/Snakes.h"

#include <algorithm>

namespace caps {

namespace {

// Measures rows over fixed columns (exclusive end), and single columns over fixed rows.
struct AreaProbe {
    const unsigned char* data;
    const CAPS2_IMAGE_INFO* info;
    int x0, x1;

    int RowMax(int y) const { return CalcMax(data, info, x0, y, x1, ClampToInt32(int64_t(y) + 1)); }
    int RowMean(int y) const { return int(CalcMean(data, info, x0, y, x1, ClampToInt32(int64_t(y) + 1))); }
    int ColumnMax(int x, int y0, int y1) const { return CalcMax(data, info, x, y0, ClampToInt32(int64_t(x) + 1), y1); }
};

// The top past a bright leader: the first row whose maximum falls sharply below the leader's.
// B when no row does. Rows above the image read 0 and qualify never, so the scan starts on it.
int TopPastLeader(const AreaProbe& probe, int top, int bottom, int leader, const CapsParameter* p, bool& shifted)
{
    const int first = std::max(top, 0);
    int previous = probe.RowMax(first);
    for (int y = first + 1; y < bottom; ++y) {
        const int current = probe.RowMax(y);
        if (current < leader * p->SleeveFilmguideRatio && previous - current > 5000) {
            shifted = y - top > 44;
            return y;
        }
        previous = current;
    }
    return bottom;
}

// Scans down from the top for a bright band (bare light between two strips lying end to end)
// that ends in a sharp fall: the band's last bright row, or -1.
int BrightBandEnd(const AreaProbe& probe, int top, int bottom0, const CapsParameter* p)
{
    const double bright = p->SleeveFilmguideLuminanceY * p->SleeveFilmguideRatio;
    bool open = false;
    int lastBright = -1;
    const int first = std::max(top, 0); // rows above the image are not bright and open nothing
    int previous = first < bottom0 ? probe.RowMean(first) : 0;
    for (int y = first; y < bottom0; ++y) {
        const int mean = probe.RowMean(y);
        if (mean > bright) {
            lastBright = y;
            open = true;
        } else if (open) {
            const int d3 = previous - probe.RowMean(y + 3);
            const int d6 = previous - probe.RowMean(y + 6);
            const bool ends = p->Exposure == 1 ? d3 > 15999 || d6 > 24999 : d3 > 8999;
            if (ends)
                return lastBright;
            open = false;
        }
        previous = mean;
    }
    return -1;
}

// Looks up from the band's end for the bottom of the strip above it: the first sharp fall of
// the row maximum. -1 when none qualifies.
int CutBetweenStrips(const AreaProbe& probe, int top, int bandEnd, bool monochrome, const CapsParameter* p)
{
    const int from = bandEnd > 100 ? bandEnd - 100 : 5;
    const int n = CalcMax(probe.data, probe.info, probe.x0, from, probe.x1, bandEnd + 1);
    if (n <= p->SleeveFilmguideLuminanceY)
        return -1;
    int below = probe.RowMax(bandEnd + 1);
    for (int y = bandEnd; y > top && y >= 0; --y) { // the reads stay on the image
        const int c = probe.RowMax(y);
        const int c1 = probe.RowMax(y - 1);
        bool cut;
        if (p->Exposure == 2)
            cut = c < 65000 && below - c > 4000;
        else if (c < n * p->SleeveFilmguideRatio)
            cut = monochrome ? below - c > 6000 || below - c1 > 10000 : below - c > 17000 || below - c1 > 22000;
        else
            cut = false;
        if (cut)
            return y;
        below = c;
    }
    return -1;
}

// The strip's end against the holder's dark backing: scanning up, the first greatest rise of
// the full-width row maximum above MaxDiff, 30 rows below it (never below the bottom so far).
int BottomEdge(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int left, int right, int bottom,
               const CapsParameter* p)
{
    const int64_t start = std::min<int64_t>(int64_t(bottom) - p->SleeveFilmguideYadjust, int64_t(info->height) - 1);
    const int64_t stop = std::max<int64_t>(int64_t(bottom) - p->SleeveFilmguideYadjust - p->SleeveFilmGuideBlackMylar, 100);
    double greatest = 0;
    int previous = 0;
    for (int64_t y = start; y > stop; --y) {
        const int current = CalcMax(data, info, left, int(y), right, int(y) + 1);
        const double rise = y == start ? 0.0 : double(current - previous);
        previous = current;
        if (rise > greatest) {
            greatest = rise;
            if (rise > p->SleeveFilmguideMaxDiff)
                return int(std::min<int64_t>(y + 30, bottom));
        }
        if (current > 1024)
            break;
    }
    return bottom;
}

// A side moved inward past the holder's edge where light leaks beside the strip: to the
// greatest fall of the column maximum within 20 columns.
int TrimmedSide(const AreaProbe& probe, int side, int top, int bottom, int step, const CapsParameter* p)
{
    const int64_t far = int64_t(side) + 20 * step;
    const int x0 = ClampToInt32(std::min<int64_t>(side, far)), x1 = ClampToInt32(std::max<int64_t>(side, far));
    if (CalcMax(probe.data, probe.info, x0, top, x1, bottom) <= p->SleeveFilmguideLuminanceX)
        return side;
    int64_t placed = side;
    int greatest = 0;
    int previous = probe.ColumnMax(side, top, bottom);
    for (int i = 1; i < 20; ++i) {
        const int64_t x = int64_t(side) + i * step;
        const int current = probe.ColumnMax(ClampToInt32(x), top, bottom);
        if (previous - current > greatest) {
            greatest = previous - current;
            placed = x + step;
        }
        previous = current;
    }
    return ClampToInt32(placed);
}

} // namespace

bool IsMonochromeArea(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    const PixelStat mean = CalcMeanRGB(data, info, x0, y0, x1, y1);
    const int grey = (mean.red + mean.green + mean.blue) / 3;
    if (grey == 0)
        return true;
    const PixelStat mono = CalcMonochrome(data, info, x0, y0, x1, y1);
    return mono.red * 100 / grey <= 9 && mono.green * 100 / grey <= 9 && mono.blue * 100 / grey <= 9;
}

int DetectSleeveFilmGuide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* area, CapsParameter* p)
{
    // The holder's window edges.
    const SnakesParameter window{0, 0, 0, -3, p->SleeveFilmguideRangeX, p->SleeveFilmguideRangeY, 0, 0,
                                 p->SleeveFilmguideMaxDiff, 0};
    CapsRect r = *area;
    r.bottom = std::min(r.bottom, int32_t(info->height) - 1);
    SnakesMount(data, info, &r, &window);
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int bottom0 = bottom;
    if (int64_t(top) + 100 > bottom)
        return 0;

    const AreaProbe probe{data, info, ClampToInt32(int64_t(left) + 30), ClampToInt32(int64_t(right) - 30)};
    const bool monochrome = IsMonochromeArea(data, info, probe.x0, top, probe.x1, bottom);

    // A leader is bare light above the strip, which fills its rows: it is told by the brightest
    // row's mean. (By the brightest pixel, a scratch on clear slide film, as bright as bare light
    // in a pixel or two, would read as a leader and move the top into the first picture.)
    int leader = 0;
    for (int y = std::max(top, 0); y < std::min(top + 100, int(info->height)); ++y)
        leader = std::max(leader, probe.RowMean(y));
    if (leader > int64_t(p->SleeveFilmguideLuminanceY) + 3500) {
        bool shifted = false;
        top = TopPastLeader(probe, top, bottom, leader, p, shifted);
        if (p->Scanner == kModel930 && shifted)
            p->SleeveTopShifted = 1;
    }
    top = ClampToInt32(int64_t(top) + p->SleeveFilmguideYadjust);

    const int bandEnd = BrightBandEnd(probe, top, bottom0, p);
    const int cut = bandEnd >= 0 ? CutBetweenStrips(probe, top, bandEnd, monochrome, p) : -1;
    bottom = cut >= 0 ? cut : bottom0;
    if (cut >= 0 && bottom0 - cut > 100) {
        SnakesParameter sides = window;
        sides.Yrange = 0;
        CapsRect s = {left, top, right, bottom, kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge};
        SnakesMount(data, info, &s, &sides);
        left = s.left;
        right = s.right;
    }

    bottom = BottomEdge(data, info, left, right, bottom, p);

    left = ClampToInt32(int64_t(TrimmedSide(probe, left, top, bottom, 1, p)) + p->SleeveFilmguideXadjust);
    right = ClampToInt32(int64_t(TrimmedSide(probe, right, top, bottom, -1, p)) - p->SleeveFilmguideXadjust);

    *area = {left, top, right, bottom, kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge, kUnmeasuredEdge};
    int answer = 0;
    if (int64_t(bottom) - top > 50)
        answer |= kStripFound;
    if (int64_t(bottom0) - bottom > 100)
        answer |= kStripEndedHigh;
    return answer;
}

CapsRect DetectSleeveFilmGuideCIS(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect* sleeve,
                                  const CapsParameter* p)
{
    CapsRect result = *sleeve;
    const int height = info->height;
    auto rows = [&](int top, int bottom) {
        result.top = top;
        result.bottom = bottom;
        return result;
    };
    const bool is47 = p->Scanner == kModel47;
    if (!is47 && p->Scanner != kModel930)
        return result;
    const int fixedHeight = is47 ? 540 : 638;
    if (height == fixedHeight || (!is47 && height == 639))
        return rows(0, is47 ? 540 : height - 90);

    const int pitch = is47 ? 452 : 449;
    const int markX0 = is47 ? 0 : 2;
    int best = -1;
    double bestMean = 0;
    for (int i = 0; i < 6; ++i) {
        const int top = pitch * i, bottom = top + fixedHeight;
        // A candidate below the preview's end holds nothing to measure: its empty marker
        // columns would pass as dark.
        if (top >= height)
            break;
        int meanTop = top, meanBottom = bottom;
        if (!is47 && i == 0)
            meanTop += 75;
        if (!is47 && i == 5)
            meanBottom -= 150;
        const double mean = CalcMean(data, info, sleeve->left, meanTop, sleeve->right, meanBottom);
        if (CalcMax(data, info, markX0, top, 40, bottom) > 5000)
            continue;
        if (best < 0 || mean > bestMean) {
            best = i;
            bestMean = mean;
        }
    }
    if (best < 0 || (is47 && bestMean < 2000))
        return rows(0, height);
    return rows(pitch * best, pitch * best + fixedHeight);
}

} // namespace caps
