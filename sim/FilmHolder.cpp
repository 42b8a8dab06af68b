#include "sim/FilmHolder.h"

#include "sim/Bed.h"

#include <cmath>

namespace sim {

namespace {

// The sensor pixels the adapter's lamp lights (the driver's film shading range), as dots from
// the glass's left edge.
constexpr double kOpeningLeft = 9500 - kGlassLeftPixel;
constexpr double kOpeningRight = 19500 - kGlassLeftPixel;
constexpr double kOpeningTop = 1000;
constexpr double kOpeningBottom = 33504;  // the film area's length

// 35 mm: frames 36 x 24 mm upright, 38 mm apart, in two strips.
constexpr double kStripFrameTop = 4372;
constexpr double kStripFramePitch = 38 * kDotsPerMm;
constexpr double kStripFrameHeight = 36 * kDotsPerMm;
constexpr double kStripColumnLeft[2] = {9751, 14450};
constexpr double kStripFrameWidth = 24 * kDotsPerMm;
constexpr double kStripWidthMm = 35;
// Perforations: 2.8 mm wide across the strip, 1.98 mm long, 4.75 mm apart, 2 mm in from the edge.
constexpr double kPerfAcrossMm = 2.8, kPerfAlongMm = 1.98, kPerfPitchMm = 4.75, kPerfInsetMm = 2.0;

// Slides: openings 23 x 34 mm in mounts of 50 x 50 mm.
constexpr double kSlideTops[4] = {7244, 14425, 21606, 28787};
constexpr double kSlideLeft = 11345, kSlideRight = 15628, kSlideHeight = 2898;

// 120: frames 56 mm across, the first at 4989.
constexpr double kMediumTop = 4989, kMediumLeft = 10085, kMediumRight = 17140;
constexpr double kMediumGapMm = 4, kMediumStripMm = 61;
// The 120 window's length: three 6 x 7 frames with their gaps.
constexpr double kMediumWindowMm = 3 * (69.5 + kMediumGapMm);
// The holder grips a strip this far in along its long edges.
constexpr double kGripMm = 1;

DotRect Gripped(const DotRect& strip)
{
    const double grip = kGripMm * kDotsPerMm;
    return {strip.top, strip.left + grip, strip.bottom, strip.right - grip};
}

// How many frames of `length` with `gap` between them, the first at `firstTop`, lie with half a gap
// after them inside a window ending at `windowBottom` (to within a tenth of a dot, for the windows
// made to fit a whole number of frames), up to `wanted` (0: no limit).
int FramesThatFit(double firstTop, double length, double gap, double windowBottom, int wanted)
{
    int n = 0;
    while ((wanted <= 0 || n < wanted) && firstTop + n * (length + gap) + length + gap / 2 <= windowBottom + 0.1)
        ++n;
    return n;
}

void AddStrip35(FilmHolder& h, const StripLayout& layout)
{
    h.perforations = {true, kPerfPitchMm * kDotsPerMm / 2, kPerfPitchMm * kDotsPerMm, kPerfAlongMm * kDotsPerMm,
                      kPerfAcrossMm * kDotsPerMm, kPerfInsetMm * kDotsPerMm};
    // The windows take six frames with the usual gaps; the strip starts at a window's top.
    const double usualGap = kStripFramePitch - kStripFrameHeight;
    const bool usual = layout.gapMm < 0;
    const double gap = usual ? usualGap : layout.gapMm * kDotsPerMm;
    const double pitch = usual ? kStripFramePitch : kStripFrameHeight + gap;
    const double windowTop = kStripFrameTop - usualGap / 2;
    const double windowBottom = kStripFrameTop + 5 * kStripFramePitch + kStripFrameHeight + usualGap / 2;
    const double firstTop = usual ? kStripFrameTop : windowTop + gap / 2;
    const int frames = FramesThatFit(firstTop, kStripFrameHeight, gap, windowBottom,
                                     layout.framesPerStrip > 0 ? layout.framesPerStrip : 6);
    for (double left : kStripColumnLeft) {
        const double centre = left + kStripFrameWidth / 2;
        const double half = kStripWidthMm * kDotsPerMm / 2;
        h.windows.push_back(Gripped({windowTop, centre - half, windowBottom, centre + half}));
        if (frames == 0)
            continue;
        h.film.push_back({windowTop, centre - half, firstTop + (frames - 1) * pitch + kStripFrameHeight + gap / 2,
                          centre + half});
        for (int f = 0; f < frames; ++f) {
            const double top = firstTop + f * pitch;
            h.frames.push_back({top, left, top + kStripFrameHeight, left + kStripFrameWidth});
        }
    }
}

void AddSlides(FilmHolder& h)
{
    for (double top : kSlideTops) {
        const DotRect opening{top, kSlideLeft, top + kSlideHeight, kSlideRight};
        h.frames.push_back(opening);
        h.film.push_back(opening);  // the mount around it is opaque
        h.windows.push_back(opening);
    }
}

void AddMedium(FilmHolder& h, const StripLayout& layout)
{
    const double usualGap = kMediumGapMm * kDotsPerMm;
    const bool usual = layout.gapMm < 0;
    const double gap = usual ? usualGap : layout.gapMm * kDotsPerMm;
    const double height = layout.frameLengthMm * kDotsPerMm;
    const double windowTop = kMediumTop - usualGap / 2;
    const double windowBottom = windowTop + kMediumWindowMm * kDotsPerMm;
    const double firstTop = usual ? kMediumTop : windowTop + gap / 2;
    const double centre = (kMediumLeft + kMediumRight) / 2, half = kMediumStripMm * kDotsPerMm / 2;
    h.windows.push_back(Gripped({windowTop, centre - half, windowBottom, centre + half}));
    const int frames = FramesThatFit(firstTop, height, gap, windowBottom, layout.framesPerStrip);
    if (frames == 0)
        return;
    for (int f = 0; f < frames; ++f) {
        const double top = firstTop + f * (height + gap);
        h.frames.push_back({top, kMediumLeft, top + height, kMediumRight});
    }
    h.film.push_back({windowTop, centre - half, h.frames.back().bottom + gap / 2, centre + half});
}

} // namespace

bool FilmHolder::perforated(const DotRect& strip, double x, double y) const
{
    const Perforations& p = perforations;
    if (!p.present || !strip.contains(x, y))
        return false;
    const bool leftEdge = x >= strip.left + p.inset && x < strip.left + p.inset + p.across;
    const bool rightEdge = x >= strip.right - p.inset - p.across && x < strip.right - p.inset;
    if (!leftEdge && !rightEdge)
        return false;
    const double along = y - strip.top - p.first;
    if (along < 0)
        return false;
    const double holeTop = std::floor(along / p.pitch) * p.pitch;
    return along - holeTop < p.along && strip.top + p.first + holeTop + p.along <= strip.bottom;
}

FilmHolder MakeHolder(HolderKind kind, const StripLayout& layout)
{
    FilmHolder h;
    h.kind = kind;
    h.opening = {kOpeningTop, kOpeningLeft, kOpeningBottom, kOpeningRight};
    h.clearWindow = {kOpeningTop, kOpeningLeft, 3600, kOpeningRight};
    switch (kind) {
    case HolderKind::strip35:
        AddStrip35(h, layout);
        break;
    case HolderKind::slides:
        AddSlides(h);
        break;
    case HolderKind::medium120:
        AddMedium(h, layout);
        break;
    case HolderKind::none:
        h.windows.push_back(h.opening);
        break;
    }
    return h;
}

} // namespace sim
