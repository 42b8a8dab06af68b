/*
 * Maps a place on the bed to what lies above it, glass, mark, white strip or frame, for one point
 * or for whole rows. Both ways must keep the same limits and order of tests.
 */
#include "sim/Bed.h"

namespace sim {

Colour BedAt(const Glass& glass, double x, double y)
{
    if (y >= kGlassTopInch)
        return glass.at((x - kGlassLeftPixel) / 3200.0, y - kGlassTopInch);
    // Has to come before the strip test, since the mark lies within the strip's y range: at y 0.1,
    // x 500 is mark and x 800 strip.
    if (y < kMarkBottomInch && x < kMarkRightPixel)
        return {kMarkReflectance, kMarkReflectance, kMarkReflectance};
    if (y < kStripEndInch)
        return {kWhiteStripReflectance, kWhiteStripReflectance, kWhiteStripReflectance};
    return {kFrameReflectance, kFrameReflectance, kFrameReflectance};
}

BedRows::BedRows(const Glass& glass, int64_t first, int64_t end)
{
    std::vector<double> glassX;
    for (int64_t p = first; p < end; ++p) {
        // The pixel's centre, so p 1022 lies 0.5/3200 inch into the glass.
        m_x.push_back(double(p) + 0.5);
        glassX.push_back((m_x.back() - kGlassLeftPixel) / 3200.0);
    }
    m_glass = glass.rowMaker(std::move(glassX));
}

void BedRows::row(double y, size_t from, size_t to, double* r, double* g, double* b) const
{
    if (y >= kGlassTopInch) {
        m_glass->row(y - kGlassTopInch, from, to, r, g, b);
        return;
    }
    for (size_t i = from; i < to; ++i) {
        const double v = y < kMarkBottomInch && m_x[i] < kMarkRightPixel ? kMarkReflectance
                         : y < kStripEndInch                             ? kWhiteStripReflectance
                                                                         : kFrameReflectance;
        *r++ = *g++ = *b++ = v;
    }
}

} // namespace sim
