// Each side of the photo is sampled at every work pixel along its middle part (its ends, near
// rounded or dog-eared corners, are left out); at each sample the luminance profile across the
// side, a few pixels in and out, gives the place of the outermost step, at its steepest, to a
// quarter of a pixel and less. A line is fitted through those places, the places far from it are dropped (a mark of the
// picture near its edge, a neighbour's edge) and the line fitted again.
#include "framework/film/MultiCropEdges.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace multicrop {

namespace {

// The profile reaches this many pixels each way from the side, in steps of a quarter pixel: the
// detector's corners lie within a pixel or two of the photo's, and prints 3 mm apart are 6 work
// pixels apart.
constexpr double kReach = 3;
constexpr double kStep = 0.25;
// The ends of a side left out, as parts of its length.
constexpr double kEndPart = 0.12;
// A step of less than this many levels over one pixel is no edge (paper grain, the flat inside
// of a print); the edge of a print against the page or the lid is 40 levels and more.
constexpr double kLeastStep = 12;
// A side needs this many places, and this part of its samples, for a line of its own.
constexpr size_t kLeastPlaces = 8;
constexpr double kLeastPart = 0.4;
// Places further from the first line than this (pixels) are dropped.
constexpr double kFarPlace = 0.75;
// A fitted line may turn the side this much (degrees) at most, and a corner move this far
// (pixels: the detector misses a corner of a print by up to 4); beyond that the steps belong
// to something else.
constexpr double kMostTurn = 3;
constexpr double kMostMove = 5;

struct Line {
    double px, py; // a point on it
    double dx, dy; // unit direction
};

double Luminance(const EightBitCopy& copy, double x, double y)
{
    // Bilinear, pixel centres at i + 0.5; the caller keeps (x, y) on the copy.
    const double fx = x - 0.5, fy = y - 0.5;
    const int64_t x0 = std::clamp<int64_t>(int64_t(std::floor(fx)), 0, int64_t(copy.width) - 1);
    const int64_t y0 = std::clamp<int64_t>(int64_t(std::floor(fy)), 0, int64_t(copy.height) - 1);
    const int64_t x1 = std::min<int64_t>(x0 + 1, int64_t(copy.width) - 1);
    const int64_t y1 = std::min<int64_t>(y0 + 1, int64_t(copy.height) - 1);
    const double ax = std::clamp(fx - double(x0), 0.0, 1.0), ay = std::clamp(fy - double(y0), 0.0, 1.0);
    auto at = [&](int64_t px, int64_t py) {
        const uint8_t* p = copy.data.get() + (uint64_t(py) * copy.width + uint64_t(px)) * copy.samples;
        return copy.samples == 3 ? (3.0 * p[0] + 6.0 * p[1] + p[2]) / 10.0 : double(p[0]);
    };
    const double top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
    const double bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
    return top * (1 - ay) + bottom * ay;
}

bool OnCopy(const EightBitCopy& copy, double x, double y)
{
    return x >= 0.5 && y >= 0.5 && x <= double(copy.width) - 0.5 && y <= double(copy.height) - 0.5;
}

// The least-squares line through the places (perpendicular distances).
bool FitLine(const std::vector<EdgePoint>& places, Line& line)
{
    if (places.size() < 2)
        return false;
    double mx = 0, my = 0;
    for (const EdgePoint& p : places) {
        mx += p.x;
        my += p.y;
    }
    mx /= double(places.size());
    my /= double(places.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const EdgePoint& p : places) {
        sxx += (p.x - mx) * (p.x - mx);
        sxy += (p.x - mx) * (p.y - my);
        syy += (p.y - my) * (p.y - my);
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    line = Line{mx, my, std::cos(angle), std::sin(angle)};
    return sxx + syy > 0;
}

double Distance(const Line& line, const EdgePoint& p)
{
    return std::fabs((p.x - line.px) * line.dy - (p.y - line.py) * line.dx);
}

// The side from a to b found again, or false when its steps give no clear line.
bool FindSide(const EightBitCopy& copy, const EdgePoint& a, const EdgePoint& b, Line& line)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < 4)
        return false;
    const double dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
    const double nx = dy, ny = -dx; // outwards for clockwise corners
    std::vector<EdgePoint> places;
    size_t samples = 0;
    const int steps = int(std::lround(2 * kReach / kStep));
    std::vector<double> profile(size_t(steps) + 1);
    for (double t = kEndPart * length; t <= (1 - kEndPart) * length; t += 1) {
        ++samples;
        const double qx = a.x + t * dx, qy = a.y + t * dy;
        // Half a pixel beyond the reach on both sides, for the steps at its ends.
        if (!OnCopy(copy, qx + (kReach + 0.5) * nx, qy + (kReach + 0.5) * ny) ||
            !OnCopy(copy, qx - (kReach + 0.5) * nx, qy - (kReach + 0.5) * ny))
            continue;
        for (int i = 0; i <= steps; ++i) {
            const double s = -kReach + i * kStep;
            profile[size_t(i)] = std::fabs(Luminance(copy, qx + (s + 0.5) * nx, qy + (s + 0.5) * ny) -
                                           Luminance(copy, qx + (s - 0.5) * nx, qy + (s - 0.5) * ny));
        }
        // The edge is the first step met coming in from the page (flat but for its grain), at
        // its steepest: steps of the picture further in (stripes, a border) are not the edge.
        int best = steps;
        while (best >= 0 && profile[size_t(best)] < kLeastStep)
            --best;
        if (best < 0)
            continue;
        while (best > 0 && profile[size_t(best) - 1] >= profile[size_t(best)])
            --best;
        double s = -kReach + best * kStep;
        if (best > 0 && best < steps) {
            // The top of the parabola through the steepest step and its neighbours.
            const double l = profile[size_t(best) - 1], c = profile[size_t(best)], r = profile[size_t(best) + 1];
            const double bend = l - 2 * c + r;
            if (bend < 0)
                s += kStep * std::clamp(0.5 * (l - r) / bend, -0.5, 0.5);
        }
        places.push_back(EdgePoint{qx + s * nx, qy + s * ny});
    }
    if (places.size() < kLeastPlaces || double(places.size()) < kLeastPart * double(samples))
        return false;
    if (!FitLine(places, line))
        return false;
    std::vector<EdgePoint> near;
    for (const EdgePoint& p : places)
        if (Distance(line, p) <= kFarPlace)
            near.push_back(p);
    if (near.size() < kLeastPlaces || !FitLine(near, line))
        return false;
    // The line points the way of the side, and turns it only a little.
    if (line.dx * dx + line.dy * dy < 0) {
        line.dx = -line.dx;
        line.dy = -line.dy;
    }
    const double turn = std::fabs(std::atan2(line.dx * dy - line.dy * dx, line.dx * dx + line.dy * dy));
    return turn <= kMostTurn * M_PI / 180;
}

bool Meet(const Line& first, const Line& second, EdgePoint& at)
{
    const double cross = first.dx * second.dy - first.dy * second.dx;
    if (std::fabs(cross) < 0.5) // sides of a photo meet near a right angle
        return false;
    const double t = ((second.px - first.px) * second.dy - (second.py - first.py) * second.dx) / cross;
    at = EdgePoint{first.px + t * first.dx, first.py + t * first.dy};
    return true;
}

} // namespace

void RefineCorners(const EightBitCopy& copy, EdgePoint (&corners)[4])
{
    if (!copy.data || copy.width < 2 || copy.height < 2)
        return;
    Line sides[4];
    for (int k = 0; k < 4; ++k) {
        const EdgePoint& a = corners[k];
        const EdgePoint& b = corners[(k + 1) % 4];
        if (!FindSide(copy, a, b, sides[k])) {
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (length <= 0)
                return;
            sides[k] = Line{a.x, a.y, (b.x - a.x) / length, (b.y - a.y) / length};
        }
    }
    EdgePoint refined[4];
    for (int k = 0; k < 4; ++k) {
        // Corner k ends side k - 1 and starts side k.
        if (!Meet(sides[(k + 3) % 4], sides[k], refined[k]) ||
            std::hypot(refined[k].x - corners[k].x, refined[k].y - corners[k].y) > kMostMove)
            refined[k] = corners[k];
    }
    std::copy(refined, refined + 4, corners);
}

void LeastTurnFirst(EdgePoint (&corners)[4])
{
    int first = 0;
    double bestAlong = -2;
    for (int k = 0; k < 4; ++k) {
        const EdgePoint& a = corners[k];
        const EdgePoint& b = corners[(k + 1) % 4];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double along = length > 0 ? (b.x - a.x) / length : -2;
        if (along > bestAlong) {
            bestAlong = along;
            first = k;
        }
    }
    EdgePoint rolled[4];
    for (int k = 0; k < 4; ++k)
        rolled[k] = corners[(first + k) % 4];
    std::copy(rolled, rolled + 4, corners);
}

} // namespace multicrop
