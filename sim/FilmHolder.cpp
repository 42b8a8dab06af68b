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
// The holder grips a strip this far in along its long edges.
constexpr double kGripMm = 1;

DotRect Gripped(const DotRect& strip)
{
    const double grip = kGripMm * kDotsPerMm;
    return {strip.top, strip.left + grip, strip.bottom, strip.right - grip};
}

void AddStrip35(FilmHolder& h)
{
    h.perforations = {true, kPerfPitchMm * kDotsPerMm / 2, kPerfPitchMm * kDotsPerMm, kPerfAlongMm * kDotsPerMm,
                      kPerfAcrossMm * kDotsPerMm, kPerfInsetMm * kDotsPerMm};
    for (double left : kStripColumnLeft) {
        const double centre = left + kStripFrameWidth / 2;
        const double half = kStripWidthMm * kDotsPerMm / 2;
        const double gap = kStripFramePitch - kStripFrameHeight;
        DotRect strip{kStripFrameTop - gap / 2, centre - half, kStripFrameTop + 5 * kStripFramePitch + kStripFrameHeight + gap / 2,
                      centre + half};
        h.film.push_back(strip);
        h.windows.push_back(Gripped(strip));
        for (int f = 0; f < 6; ++f) {
            const double top = kStripFrameTop + f * kStripFramePitch;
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

void AddMedium(FilmHolder& h, double frameHeightMm)
{
    const double height = frameHeightMm * kDotsPerMm, gap = kMediumGapMm * kDotsPerMm;
    const double centre = (kMediumLeft + kMediumRight) / 2, half = kMediumStripMm * kDotsPerMm / 2;
    double top = kMediumTop;
    for (; top + height <= kOpeningBottom - gap; top += height + gap)
        h.frames.push_back({top, kMediumLeft, top + height, kMediumRight});
    h.film.push_back({kMediumTop - gap / 2, centre - half, top - gap / 2, centre + half});
    h.windows.push_back(Gripped(h.film.back()));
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

FilmHolder MakeHolder(HolderKind kind, double frameHeightMm)
{
    FilmHolder h;
    h.kind = kind;
    h.opening = {kOpeningTop, kOpeningLeft, kOpeningBottom, kOpeningRight};
    h.clearWindow = {kOpeningTop, kOpeningLeft, 3600, kOpeningRight};
    switch (kind) {
    case HolderKind::strip35:
        AddStrip35(h);
        break;
    case HolderKind::slides:
        AddSlides(h);
        break;
    case HolderKind::medium120:
        AddMedium(h, frameHeightMm);
        break;
    case HolderKind::none:
        h.windows.push_back(h.opening);
        break;
    }
    return h;
}

} // namespace sim
