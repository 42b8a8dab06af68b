#include "sim/TestChart.h"

#include <cmath>

namespace sim {

namespace {

constexpr double kChartWidth = 8.5;
constexpr double kChartHeight = 11.7;
constexpr double kPaperWhite = 0.9;

Colour Grey(double v) { return {v, v, v}; }

// Eleven steps from paper white to near black, across the top band.
Colour GreySteps(double x)
{
    const int step = int(x / (kChartWidth / 11.0));
    return Grey(kPaperWhite * (1.0 - step / 10.0) + 0.02);
}

Colour ColourPatch(double x)
{
    static const Colour patches[] = {{0.85, 0.1, 0.1}, {0.1, 0.8, 0.15}, {0.1, 0.15, 0.8},
                                     {0.1, 0.75, 0.8}, {0.8, 0.1, 0.75}, {0.85, 0.8, 0.1}};
    const int patch = int(x / (kChartWidth / 6.0));
    return patches[patch < 6 ? patch : 5];
}

// Line pairs getting finer to the right: 10 to 400 pairs per inch.
Colour FineLines(double x)
{
    const double pairsPerInch = 10.0 * std::pow(40.0, x / kChartWidth);
    return std::fmod(x * pairsPerInch, 1.0) < 0.5 ? Grey(0.05) : Grey(kPaperWhite);
}

// Lines running nearly across the glass (tilted by about 6 degrees), finer to the right, for
// the resolution along the travel.
Colour CrossLines(double x, double y)
{
    const double pairsPerInch = 10.0 * std::pow(40.0, x / kChartWidth);
    return std::fmod((y + 0.1 * x) * pairsPerInch, 1.0) < 0.5 ? Grey(0.05) : Grey(kPaperWhite);
}

// An edge slanted by about 5 degrees, for resolution measurements.
Colour SlantedEdge(double x, double y)
{
    return x - 4.0 < (y - 6.0) * 0.0875 ? Grey(0.05) : Grey(kPaperWhite);
}

} // namespace

Colour TestChartAt(double x, double y)
{
    if (x < 0 || y < 0 || x >= kChartWidth || y >= kChartHeight)
        return Grey(0.02);  // the lid's black backing
    if (y < 2.0)
        return GreySteps(x);
    if (y < 4.0)
        return ColourPatch(x);
    if (y < 6.0)
        return FineLines(x);
    if (y < 8.0)
        return SlantedEdge(x, y);
    if (y < 10.0)
        return CrossLines(x, y);
    // A smooth ramp in both directions fills the rest.
    return {x / kChartWidth * kPaperWhite, (y - 10.0) / 1.7 * kPaperWhite, 0.5 * kPaperWhite};
}

} // namespace sim
