// Where a scan lands on the glass. A dark square lies at a known place on white paper; the
// flatbed procedure scans a window around it through the chip driver and the virtual scanner's
// motors, and the square's edges must come out at the rows and columns the window puts them at.
// That holds only if the origin the mark search finds, the feed the driver programs and the
// travel the carriage makes over its ramps all agree.

#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"

#include "sim/Glass.h"

#include <cmath>

namespace apitest {
namespace {

// Inches from the glass's top left corner.
constexpr double kSquareLeft = 1.0, kSquareTop = 1.25, kSquareSide = 0.5;

class DarkSquare final : public sim::Glass {
public:
    sim::Colour at(double x, double y) const override
    {
        const bool inside = x >= kSquareLeft && x < kSquareLeft + kSquareSide && y >= kSquareTop &&
                            y < kSquareTop + kSquareSide;
        return inside ? sim::Colour{0.05, 0.05, 0.05} : sim::Colour{0.85, 0.85, 0.85};
    }
};

// Where a run of samples crosses from one level to the other: the place, in pixels from the
// first sample's leading edge, at which the level is halfway (a sample stands for its centre).
double Crossing(const std::vector<double>& v, size_t from, size_t to)
{
    const double a = v[from], b = v[to - 1], half = (a + b) / 2;
    for (size_t i = from; i + 1 < to; ++i)
        if ((v[i] - half) * (v[i + 1] - half) <= 0 && v[i] != v[i + 1])
            return double(i) + 0.5 + (half - v[i]) / (v[i + 1] - v[i]);
    return -1;
}

class GlassPosition : public FlatbedOnScannerTest {
protected:
    double Reg16(uint8_t reg) const { return m_scanner->chipRegister(reg) * 256.0 + m_scanner->chipRegister(reg + 1); }
};

TEST_F(GlassPosition, TheSquaresEdgesLandWhereTheWindowPutsThem)
{
    ready();
    m_engine->setGlass(std::make_shared<DarkSquare>());
    struct Case {
        UInt16 dpi;
        double left, top;  // the window's corner, inches on the glass
    };
    for (const Case c : {Case{400, 0.75, 1.0}, Case{200, 0.6, 0.9}, Case{800, 0.875, 1.125}}) {
        SCOPED_TRACE(c.dpi);
        const UInt32 pixels = UInt32(std::lround(1.0 * c.dpi)), lines = pixels;
        tagScanParameter r = Request(c.dpi, c.dpi, UInt16(std::lround(c.left * 3200)),
                                     UInt16(std::lround(c.top * 3200)), 3200, 3200);
        const std::vector<UInt8> image = scan(r, pixels * 3);
        ASSERT_EQ(m_scan->m_ScanParam.lines, lines);
        // Green: the middle row across, the middle column down.
        const size_t middle = pixels / 2 + size_t(0.05 * c.dpi);
        std::vector<double> row(pixels), column(lines);
        for (UInt32 p = 0; p < pixels; ++p)
            row[p] = image[(size_t(middle) * pixels + p) * 3 + 1];
        for (UInt32 l = 0; l < lines; ++l)
            column[l] = image[(size_t(l) * pixels + middle) * 3 + 1];
        const double dpi = c.dpi;
        // Across, the chip starts a line at an even position (sensor pixels 0x18 bits 1-0 + 1 to
        // a position): the driver rounds the window's first position down to one, so the line
        // starts up to two positions left of the window and the square lies that much right.
        const double asked = c.left * 3200 + sim::kGlassLeftPixel;
        const double set = (m_scanner->chipRegister(0x18) & 0x03) + 1;
        const double start = (Reg16(0x30) - m_scanner->chipRegister(0x34)) * set;
        EXPECT_LE(start, asked);
        EXPECT_GT(start, asked - 2 * set - 1e-9);
        const double shift = (asked - start) * dpi / 3200;
        const double left = (kSquareLeft - c.left) * dpi + shift, right = left + kSquareSide * dpi;
        // Down, the driver feeds an 8- or 24-bit scan one full step (1/1600 inch) past the
        // window's top, so the square lies that much higher.
        const double top = (kSquareTop - c.top) * dpi - dpi / 1600, bottom = top + kSquareSide * dpi;
        const size_t margin = size_t(0.1 * dpi);
        EXPECT_NEAR(Crossing(row, size_t(left) - margin, size_t(left) + margin), left, 0.5);
        EXPECT_NEAR(Crossing(row, size_t(right) - margin, size_t(right) + margin), right, 0.5);
        EXPECT_NEAR(Crossing(column, size_t(top) - margin, size_t(top) + margin), top, 0.5);
        EXPECT_NEAR(Crossing(column, size_t(bottom) - margin, size_t(bottom) + margin), bottom, 0.5);
    }
}

} // namespace
} // namespace apitest
