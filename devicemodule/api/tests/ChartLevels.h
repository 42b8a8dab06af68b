// What a shaded 8-bit scan of the virtual scanner's chart should show: the chip scales each
// channel so that the white strip reads its white target.
#pragma once

#include "sim/Bed.h"
#include "sim/TestChart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace apitest {

inline int ChartLevel(double xInch, double yInch, int channel)
{
    const double targets[3] = {264, 260, 252};
    const double v = targets[channel] * sim::TestChartAt(xInch, yInch).channel(channel) / sim::kWhiteStripReflectance;
    return int(std::min(255L, std::lround(v)));
}

// Share of the samples of an 8-bit RGB image (pixels x lines at dpi, from (left, top) inches
// of the glass) within `tolerance` of the chart; invertRed for a red table that inverts.
inline double ChartMatch(const std::vector<uint8_t>& image, uint32_t pixels, uint32_t lines, double dpi,
                         double left, double top, int tolerance, bool invertRed = false)
{
    size_t close = 0;
    for (uint32_t l = 0; l < lines; ++l)
        for (uint32_t px = 0; px < pixels; ++px)
            for (int c = 0; c < 3; ++c) {
                int want = ChartLevel(left + (px + 0.5) / dpi, top + (l + 0.5) / dpi, c);
                if (invertRed && c == 0)
                    want = 255 - want;
                close += std::abs(int(image[(size_t(l) * pixels + px) * 3 + size_t(c)]) - want) <= tolerance;
            }
    return double(close) / double(size_t(pixels) * lines * 3);
}

} // namespace apitest
