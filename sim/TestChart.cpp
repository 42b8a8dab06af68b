#include "sim/TestChart.h"

#include "sim/Glass.h"

#include <cmath>
#include <cstdint>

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
double PairsPerInch(double x) { return 10.0 * std::pow(40.0, x / kChartWidth); }

Colour FineLines(double x)
{
    return std::fmod(x * PairsPerInch(x), 1.0) < 0.5 ? Grey(0.05) : Grey(kPaperWhite);
}

// Lines running nearly across the glass (tilted by about 6 degrees), finer to the right, for
// the resolution along the travel.
bool CrossLineDark(double tenthOfX, double pairsPerInch, double y)
{
    // fmod(v, 1) of a v that is never negative here (nor above a few thousand), without the
    // library call: the whole part and the difference are exact.
    const double v = (y + tenthOfX) * pairsPerInch;
    return v - double(int32_t(v)) < 0.5;
}

Colour CrossLines(double x, double y)
{
    return CrossLineDark(0.1 * x, PairsPerInch(x), y) ? Grey(0.05) : Grey(kPaperWhite);
}

// An edge slanted by about 5 degrees, for resolution measurements.
bool SlantDark(double xLessFour, double y) { return xLessFour < (y - 6.0) * 0.0875; }

Colour SlantedEdge(double x, double y)
{
    return SlantDark(x - 4.0, y) ? Grey(0.05) : Grey(kPaperWhite);
}

Colour Ramp(double x, double y) { return {x / kChartWidth * kPaperWhite, (y - 10.0) / 1.7 * kPaperWhite, 0.5 * kPaperWhite}; }

bool OnChart(double x) { return !(x < 0 || x >= kChartWidth); }

// The chart's rows at fixed places across: each band's colour, or the terms it takes from the
// place across, kept per place; off the chart the lid.
class ChartRows final : public GlassRowMaker {
public:
    explicit ChartRows(const std::vector<double>& x)
    {
        const size_t n = x.size();
        for (auto* v : {&m_onChart, &m_steps, &m_fine, &m_pairsPerInch, &m_tenthOfX, &m_xLessFour, &m_ramp})
            v->assign(n, 0);
        for (auto& v : m_patch)
            v.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!OnChart(x[i]))
                continue;
            m_onChart[i] = 1;
            m_steps[i] = GreySteps(x[i]).r;
            const Colour patch = ColourPatch(x[i]);
            m_patch[0][i] = patch.r;
            m_patch[1][i] = patch.g;
            m_patch[2][i] = patch.b;
            m_fine[i] = FineLines(x[i]).r;
            m_pairsPerInch[i] = PairsPerInch(x[i]);
            m_tenthOfX[i] = 0.1 * x[i];
            m_xLessFour[i] = x[i] - 4.0;
            m_ramp[i] = Ramp(x[i], 10.0).r;
        }
    }

    void row(double y, size_t from, size_t to, double* r, double* g, double* b) const override
    {
        const size_t n = to - from;
        const double* on = m_onChart.data() + from;
        if (y < 0 || y >= kChartHeight) {
            for (size_t i = 0; i < n; ++i)
                r[i] = g[i] = b[i] = kLid;
        } else if (y < 2.0) {
            FillGrey(on, m_steps.data() + from, n, r, g, b);
        } else if (y < 4.0) {
            for (size_t i = 0; i < n; ++i) {
                r[i] = on[i] != 0 ? m_patch[0][from + i] : kLid;
                g[i] = on[i] != 0 ? m_patch[1][from + i] : kLid;
                b[i] = on[i] != 0 ? m_patch[2][from + i] : kLid;
            }
        } else if (y < 6.0) {
            FillGrey(on, m_fine.data() + from, n, r, g, b);
        } else if (y < 8.0) {
            const double edge = (y - 6.0) * 0.0875;
            const double* x = m_xLessFour.data() + from;
            for (size_t i = 0; i < n; ++i)
                r[i] = g[i] = b[i] = on[i] == 0 ? kLid : x[i] < edge ? kDarkLine : kPaperWhite;
        } else if (y < 10.0) {
            const double* tenth = m_tenthOfX.data() + from;
            const double* pairs = m_pairsPerInch.data() + from;
            for (size_t i = 0; i < n; ++i)
                r[i] = g[i] = b[i] = on[i] == 0 ? kLid : CrossLineDark(tenth[i], pairs[i], y) ? kDarkLine : kPaperWhite;
        } else {
            const Colour ramp = Ramp(0, y);
            for (size_t i = 0; i < n; ++i) {
                r[i] = on[i] != 0 ? m_ramp[from + i] : kLid;
                g[i] = on[i] != 0 ? ramp.g : kLid;
                b[i] = on[i] != 0 ? ramp.b : kLid;
            }
        }
    }

private:
    static constexpr double kLid = 0.02, kDarkLine = 0.05;
    static void FillGrey(const double* on, const double* v, size_t n, double* r, double* g, double* b)
    {
        for (size_t i = 0; i < n; ++i)
            r[i] = g[i] = b[i] = on[i] != 0 ? v[i] : kLid;
    }
    std::vector<double> m_onChart, m_steps, m_fine, m_pairsPerInch, m_tenthOfX, m_xLessFour, m_ramp;
    std::vector<double> m_patch[3];
};

} // namespace

Colour TestChartAt(double x, double y)
{
    if (!OnChart(x) || y < 0 || y >= kChartHeight)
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
    return Ramp(x, y);
}

std::unique_ptr<GlassRowMaker> TestChartRows(std::vector<double> xInch)
{
    return std::make_unique<ChartRows>(xInch);
}

} // namespace sim
