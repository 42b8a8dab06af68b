/*
 * Turns the labelled areas into photo candidates and keeps the ones that fit. Selection drives it:
 * for each label GetRectanglePoint scans the whole image for the extreme points, NomalizeRect
 * picks one of the two point sets and completes a parallelogram from its best corner, and the
 * candidate is then tested against the photos already accepted and for its side lengths. The
 * result doubles as the list of accepted photos, so of two overlapping areas the lower label is
 * looked at first. Entry 0 is filled last, because it depends on the final count.
 */
#include "framework/detection/MultiPhotoSelection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace caps::mc {

namespace {

// Label 0 is not a photo, so 15 labels are at most 14 areas. Candidates therefore go no further
// than entry 14, inside the kMaxPictureEntries (16) of the result.
constexpr int kMostLabels = 15; // label count (with 0) up to which areas are looked at
constexpr int kTooManyLabels = 16;

double Length(const MC_POINT& a, const MC_POINT& b) { return CalcLength(a.x, a.y, b.x, b.y); }

// The angle at corner k between the sides to its neighbours (clockwise order of the set).
double CornerAngle(const MC_POINT (&p)[4], int k)
{
    const MC_POINT& at = p[k];
    const MC_POINT& next = p[(k + 1) % 4];
    const MC_POINT& previous = p[(k + 3) % 4];
    return CalcAngle(int64_t(next.x) - at.x, int64_t(next.y) - at.y, int64_t(previous.x) - at.x,
                     int64_t(previous.y) - at.y);
}

void CornerAngles(const MC_POINT (&p)[4], double (&angles)[4])
{
    for (int k = 0; k < 4; ++k)
        angles[k] = CornerAngle(p, k);
}

// Sum of the distances of the four angles from a right angle: 0 for a rectangle. A corner that
// coincides with a neighbour has the angle 2 pi and adds 3 pi / 2, so a collapsed point set
// compares badly.
double Deviation(const double (&angles)[4])
{
    double sum = 0;
    for (double angle : angles)
        sum += std::fabs(angle - std::numbers::pi / 2);
    return sum;
}

// Tells by its sign on which side of the line from a to b the point p lies. With y growing
// downwards, a (0, 0), b (10, 0) and p (5, 5) give 5 * 0 - 10 * 5 = -50: negative is the inner
// side of a clockwise outline, 0 is on the line.
int64_t Cross(const MC_POINT& p, const MC_POINT& a, const MC_POINT& b)
{
    return (int64_t(p.x) - a.x) * (int64_t(b.y) - a.y) - (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y);
}

MC_POINT Completed(const MC_POINT& a, const MC_POINT& b, const MC_POINT& c)
{
    return MC_POINT{int32_t(int64_t(a.x) + c.x - b.x), int32_t(int64_t(a.y) + c.y - b.y)};
}

void SetBounds(MC_PICTURE_INFO& picture)
{
    MC_POINT min, max;
    CalcPointMinMax(picture.corner, min, max);
    picture.bounds = MC_RECT{min.x, min.y, max.x, max.y};
}

// Entry 0, the whole area, from the photos found (or from the labels when none).
void SetWholeArea(const LabelImage& image, MC_SEARCH_RESULT& result)
{
    const int w = image.width, h = image.height;
    MC_PICTURE_INFO& whole = result.picture[0];
    if (result.count == 1) {
        // With no photo found the area reaches from (0, 0) to the furthest labelled column and
        // row. The -1 stays when no pixel is labelled, and the whole image is taken instead.
        int right = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.at(x, y) != 0) {
                    right = std::max(right, x);
                    bottom = y;
                }
        whole.bounds = MC_RECT{0, 0, right < 0 ? w - 1 : right, bottom < 0 ? h - 1 : bottom};
    } else if (result.count == 2) {
        // A single photo is copied with its corners; with several only the bounds are joined, and
        // the corners of entry 0 keep the values they came with.
        whole = result.picture[1];
    } else {
        whole.bounds = result.picture[1].bounds;
        for (int i = 2; i < result.count; ++i) {
            const MC_RECT& b = result.picture[i].bounds;
            whole.bounds.left = std::min(whole.bounds.left, b.left);
            whole.bounds.top = std::min(whole.bounds.top, b.top);
            whole.bounds.right = std::max(whole.bounds.right, b.right);
            whole.bounds.bottom = std::max(whole.bounds.bottom, b.bottom);
        }
    }
    // A completed corner can fall outside the image, so entry 0 is cut to it. The entries of the
    // photos themselves are not cut.
    for (MC_POINT& corner : whole.corner) {
        corner.x = std::clamp(corner.x, 0, w - 1);
        corner.y = std::clamp(corner.y, 0, h - 1);
    }
    whole.bounds.left = std::max(whole.bounds.left, 0);
    whole.bounds.top = std::max(whole.bounds.top, 0);
    whole.bounds.right = std::min(whole.bounds.right, w - 1);
    whole.bounds.bottom = std::min(whole.bounds.bottom, h - 1);
}

} // namespace

double CalcLength(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const int64_t dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(double(dx * dx + dy * dy));
}

double CalcAngle(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    // A zero vector has no direction and would divide by zero below. 2 pi lies beyond the 0 to pi
    // that acos returns, so it cannot be mistaken for a real angle.
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return 2 * std::numbers::pi;
    const double dot = double(ax * bx + ay * by);
    const double lengths = std::sqrt(double(ax * ax + ay * ay)) * std::sqrt(double(bx * bx + by * by));
    // Rounding can take the cosine of (anti)parallel sides just past 1.
    return std::acos(std::clamp(dot / lengths, -1.0, 1.0));
}

void GetRectanglePoint(const LabelImage& image, int32_t label, MC_POINT (&sets)[2][4])
{
    const int w = image.width, h = image.height;
    // Sums run from 0 to w + h - 2 and differences from -(w - 1) to h - 1, so the first pixel of
    // the label beats all four starting values here. An upright area over columns 10 to 20 and
    // rows 5 to 9 gives the diagonal set (10, 5), (20, 5), (20, 9), (10, 9).
    int minSum = w + h, minDiff = w + h, maxSum = -(w + h), maxDiff = -(w + h);
    int minX = w, minY = h, maxX = 0, maxY = 0;
    for (auto& set : sets)
        for (MC_POINT& p : set)
            p = MC_POINT{0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (image.at(x, y) != label)
                continue;
            const MC_POINT p{x, y};
            if (x + y < minSum)
                minSum = x + y, sets[0][0] = p;
            if (y - x < minDiff)
                minDiff = y - x, sets[0][1] = p;
            if (x + y > maxSum)
                maxSum = x + y, sets[0][2] = p;
            if (y - x > maxDiff)
                maxDiff = y - x, sets[0][3] = p;
            if (x < minX)
                minX = x, sets[1][0] = p;
            if (y < minY)
                minY = y, sets[1][1] = p;
            if (x > maxX)
                maxX = x, sets[1][2] = p;
            if (y > maxY)
                maxY = y, sets[1][3] = p;
        }
}

int NomalizeRect(MC_POINT (&corners)[4], const MC_POINT (&sets)[2][4], double minAngle, double maxAngle)
{
    const double low = minAngle * std::numbers::pi / 180, high = maxAngle * std::numbers::pi / 180;
    const MC_POINT (&diagonal)[4] = sets[0];
    const MC_POINT (&axis)[4] = sets[1];

    double diagonalAngles[4], axisAngles[4];
    CornerAngles(diagonal, diagonalAngles);
    CornerAngles(axis, axisAngles);
    // The squarer set only supplies the tilt of its first side; the tilt then decides which set is
    // used: diagonal within 22.5 degrees of level, axis otherwise. A square standing on its point
    // with left corner (0, 10) and top corner (10, 0) has a tilt of -45 degrees and takes the axis
    // set.
    const MC_POINT (&tiltSet)[4] = Deviation(diagonalAngles) < Deviation(axisAngles) ? diagonal : axis;
    const double tilt = std::atan2(double(tiltSet[1].y - tiltSet[0].y), double(tiltSet[1].x - tiltSet[0].x));
    const bool useDiagonal = tilt > -std::numbers::pi / 8 && tilt < std::numbers::pi / 8;
    const MC_POINT (&p)[4] = useDiagonal ? diagonal : axis;
    double angles[4];
    CornerAngles(p, angles);
    auto inside = [&](int k) { return angles[k] > low && angles[k] < high; };

    int base = 0;
    // When the first diagonal point is (0, 0) no search is made: base stays 0 and only that
    // corner's angle is tested.
    if (diagonal[0].x != 0 || diagonal[0].y != 0) {
        double longest = -1;
        for (int k = 0; k < 4; ++k) {
            if (!inside(k))
                continue;
            // Of the corners with a fitting angle the one with the longest pair of sides becomes
            // the base, since a pixel of error turns a long side least.
            const double sides = Length(p[k], p[(k + 1) % 4]) + Length(p[k], p[(k + 3) % 4]);
            if (sides > longest) {
                longest = sides;
                base = k;
            }
        }
    }
    if (!inside(base)) {
        std::copy(diagonal, diagonal + 4, corners);
        return 1;
    }
    std::copy(p, p + 4, corners);
    // The corner opposite the base completes the parallelogram of the base and its neighbours.
    const int opposite = (base + 2) % 4;
    // The measured opposite corner is replaced. Base (0, 0) with neighbours (10, 1) and (-1, 8)
    // gives (9, 9).
    corners[opposite] = Completed(p[(base + 1) % 4], p[base], p[(base + 3) % 4]);
    return 0;
}

void CalcPointMinMax(const MC_POINT (&corners)[4], MC_POINT& min, MC_POINT& max)
{
    min = max = corners[0];
    for (const MC_POINT& c : corners) {
        min.x = std::min(min.x, c.x);
        min.y = std::min(min.y, c.y);
        max.x = std::max(max.x, c.x);
        max.y = std::max(max.y, c.y);
    }
}

int ColigionDetect(const MC_PICTURE_INFO& candidate, const MC_PICTURE_INFO& accepted)
{
    const MC_POINT (&q)[4] = accepted.corner;
    for (const MC_POINT& p : candidate.corner) {
        bool inside = true;
        // Inside means not on the outer side of any edge, which holds only while the accepted
        // corners run clockwise.
        for (int e = 0; e < 4 && inside; ++e)
            inside = Cross(p, q[e], q[(e + 1) % 4]) <= 0;
        if (inside)
            return 1;
    }
    return 0;
}

int CheckRect(const MC_PICTURE_INFO& picture, const MC_PARAM& p)
{
    const MC_POINT (&c)[4] = picture.corner;
    // The lengths are truncated first, so 99.9 does not reach a MinLength of 100. Two sides are
    // enough, as a fitted candidate is a parallelogram.
    const auto top = int64_t(Length(c[0], c[1])), side = int64_t(Length(c[0], c[3]));
    return top >= p.MinLength && side >= p.MinLength ? 1 : 0;
}

int Selection(const LabelImage& image, MC_SEARCH_RESULT& result, const MC_PARAM& p)
{
    result.count = 1;
    int rejected = 0;
    if (image.count <= kMostLabels) {
        for (int32_t label = 1; label < image.count; ++label) {
            MC_POINT sets[2][4];
            GetRectanglePoint(image, label, sets);
            // The candidate is built in the first free entry. It is kept by raising the count;
            // otherwise the next label overwrites it.
            MC_PICTURE_INFO& candidate = result.picture[result.count];
            const int fitted = NomalizeRect(candidate.corner, sets, p.MinAngle, p.MaxAngle);
            SetBounds(candidate);
            int overlaps = 0;
            for (int i = 1; i < result.count; ++i)
                overlaps += ColigionDetect(candidate, result.picture[i]);
            if (fitted == 0 && overlaps == 0)
                result.count = uint16_t(result.count + CheckRect(candidate, p));
            else
                ++rejected;
        }
    }
    // Areas that fitted without overlap but failed CheckRect were counted nowhere, so they are
    // what remains. With 6 labels (5 areas), 3 accepted (count 4) and 1 rejected, 6 - 4 - 1 = 1
    // was too short. NgPaper or more of them discard the whole set.
    const int tooShort = image.count - result.count - rejected;
    if (tooShort >= p.NgPaper || image.count >= kTooManyLabels)
        result.count = 1;
    SetWholeArea(image, result);
    return kMcDone;
}

} // namespace caps::mc
