// Where things lie for the sensor, in the driver's units: x in sensor pixels at 3200 dpi counted
// from the first pixel after the line's dummy pixels, y in inches of carriage travel from home.
// The sensor starts with optically black reference pixels. Between home and the glass, under
// the lid's frame, lies the calibration area: a white strip across the whole sensor with a black
// mark at its left end, whose right and bottom edges the driver takes as the origin of the
// glass. The film holder of the transparency path lies across the middle of the sensor.
#pragma once

#include "sim/Glass.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

constexpr int kSensorPixels = 28800;           // 9 inches at 3200 dpi
constexpr int kBlackReferencePixels = 56;      // shielded from light
constexpr double kMarkRightPixel = 720;        // the mark spans the sensor's left end up to here
constexpr double kMarkBottomInch = 360 / 3200.0;
constexpr double kStripEndInch = 0.35;         // the white strip from behind home to here
constexpr double kGlassLeftPixel = 1022;       // 302 pixels right of the mark
// 1428/3200 inch below the mark, so that the glass starts where the driver's scans put it. The
// driver takes its origin 1388/3200 inch below the line of its mark search in which the green
// channel first sees the white strip. That search scans without realigning the colour rows:
// its green trails the red row, whose place a realigned scan line has, by 48/3200 inch, and it
// drops the scan's first line (8/3200 inch at 400 dpi): 1388 + 48 - 8 = 1428.
constexpr double kGlassTopInch = 1788 / 3200.0;
constexpr double kFilmLeftPixel = 9500;        // the film holder's left edge

constexpr double kWhiteStripReflectance = 0.92;
constexpr double kMarkReflectance = 0.03;
constexpr double kFrameReflectance = 0.08;

// Reflectance above sensor pixel `x` (its centre) with the carriage at `yInch`.
Colour BedAt(const Glass& glass, double x, double yInch);

// BedAt along rows, over the sensor pixels [first, end): the glass's rows come from its row maker.
class BedRows {
public:
    BedRows(const Glass& glass, int64_t first, int64_t end);
    // Pixels [first + from, first + to) of the row at `yInch`, into r, g, b from their start.
    void row(double yInch, size_t from, size_t to, double* r, double* g, double* b) const;

private:
    std::vector<double> m_x;  // the pixels' centres
    std::unique_ptr<GlassRowMaker> m_glass;
};

} // namespace sim
