// Diagonal interpolation and octagon cover: what the pattern cover left is filled from the
// nearest usable pixels in eight directions.
#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {
namespace {

// The diagonal stage treats marks below 32 and the octagon stage marks below 16, while the search
// both share takes any mark of 16 or more as a source.
constexpr UInt8 kOctagonMark = 16;
constexpr UInt8 kDiagonalMark = 32;

// Right, down-right, down, down-left, left, up-left, up, up-right.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// While ok is false, v and distance stay unset, so ok has to be tested first. The distance counts
// steps, so a diagonal step counts as one.
struct Found {
    bool ok;
    UInt32 v[3];
    SInt64 distance;
};

// The first usable pixel (mark 16 or more) in each direction within the reach.
int OctagonSearch(const CorrectionBand& band, SInt64 x, SInt64 y, int reach, Found found[8])
{
    int count = 0;
    for (int d = 0; d < 8; ++d) {
        found[d].ok = false;
        // The reach itself is excluded: a reach of 5 tests steps 0 to 4.
        for (SInt64 s = 0; s < reach; ++s) {
            SInt64 px = x + s * kDx[d], py = y + s * kDy[d];
            if (px < 0 || px >= band.width() || py < band.firstLine() || py >= band.endLine())
                break;
            if (band.mark(px, py) >= kOctagonMark) {
                found[d].ok = true;
                found[d].distance = s;
                // Marks are addressed by mask line and pixel values by image line, so the offset
                // is added only for the read.
                band.read(px, py + band.offset, found[d].v);
                ++count;
                break;
            }
        }
    }
    return count;
}

UInt32 LargestDifference(const UInt32 a[3], const UInt32 b[3], int colors)
{
    UInt32 largest = 0;
    for (int c = 0; c < colors; ++c) {
        UInt32 d = a[c] > b[c] ? a[c] - b[c] : b[c] - a[c];
        if (d > largest)
            largest = d;
    }
    return largest;
}

// Runs `treat` on every treated pixel whose mark is below `below`, with progress by line.
template <typename Treat>
unsigned char EachPixel(const CorrectionBand& band, UInt8 below, Treat treat)
{
    for (SInt64 y = band.firstLine(); y < band.endLine(); ++y) {
        for (SInt64 x = 0; x < band.width(); ++x)
            if (band.mark(x, y) < below)
                treat(x, y);
        SInt64 v = y + band.offset;
        // The modulo needs an interval above zero. A cancel returns before CountStage, so an
        // interrupted stage is not counted.
        if (v % band.interval == 0 && Report(band.callback, UInt32(v * 100 / band.lines())) == 1)
            return kVoraCancelled;
    }
    CountStage(band.callback);
    return kVoraOk;
}

}  // namespace

// Looks at the four lines through a pixel, takes the one whose two ends differ least in their
// worst channel, and interpolates between those ends. The pixel is left alone when even that pair
// differs by more than the tolerance.
unsigned char OctagonDiagonalDefect(const CorrectionBand& band)
{
    // The parameter is in 8-bit steps; for 16-bit samples a tolerance of 10 becomes 2560.
    const UInt32 tolerance = band.visInfo->bBits == 16
                                 ? UInt32(band.param->wDiagonalTolerance) * 256
                                 : band.param->wDiagonalTolerance;
    const int colors = band.colors();
    return EachPixel(band, kDiagonalMark, [&](SInt64 x, SInt64 y) {
        Found found[8];
        // A single hit cannot form an opposite pair.
        if (OctagonSearch(band, x, y, band.param->wDiagonalReach, found) <= 1)
            return;
        int best = -1;
        UInt32 bestDifference = 0;
        for (int line = 0; line < 4; ++line) {
            const Found& a = found[line];
            // Directions d and d + 4 are opposites in kDx and kDy, such as 1 (down-right) and 5
            // (up-left).
            const Found& b = found[line + 4];
            if (!a.ok || !b.ok)
                continue;
            UInt32 d = LargestDifference(a.v, b.v, colors);
            // The strict comparison keeps the earlier line on a tie, so horizontal wins over the
            // others.
            if (best < 0 || d < bestDifference) {
                best = line;
                bestDifference = d;
            }
        }
        if (best < 0 || bestDifference > tolerance)
            return;
        const Found& a = found[best];
        const Found& b = found[best + 4];
        UInt32 value[3] = {};
        // Each end is weighted by the distance of the other, so the nearer one counts more: 100 at
        // distance 1 and 130 at distance 2 give (100 * 2 + 130 * 1) / 3 = 110.
        for (int c = 0; c < colors; ++c)
            value[c] = UInt32((UInt64(a.v[c]) * b.distance + UInt64(b.v[c]) * a.distance) /
                              UInt64(a.distance + b.distance));
        CorrectPixel(band, x, y, value, kDiagonalMark);
    });
}

unsigned char OctagonCoverDefect(const CorrectionBand& band)
{
    const int colors = band.colors();
    return EachPixel(band, kOctagonMark, [&](SInt64 x, SInt64 y) {
        Found found[8];
        int count = OctagonSearch(band, x, y, band.param->wOctagonReach, found);
        // The test for zero holds even if the minimum is set to 0; without it the division by
        // weights below would be 0 / 0.
        if (count == 0 || count < band.param->wOctagonMinFound)
            return;
        double sum[3] = {}, weights = 0;
        for (int d = 0; d < 8; ++d) {
            if (!found[d].ok)
                continue;
            // The distance is at least 1 here: only marks below 16 are treated, so the search
            // never accepts the pixel itself at step 0.
            double w = (d % 2 ? 1.414 : 1.0) / double(found[d].distance);
            weights += w;
            for (int c = 0; c < colors; ++c)
                sum[c] += w * found[d].v[c];
        }
        UInt32 value[3] = {};
        // The weighted mean is truncated. With only right (100 at distance 1) and down (130 at
        // distance 2) found, it is (100 + 65) / 1.5 = 110.
        for (int c = 0; c < colors; ++c)
            value[c] = UInt32(sum[c] / weights);
        CorrectPixel(band, x, y, value, kOctagonMark);
    });
}

}  // namespace quenby
