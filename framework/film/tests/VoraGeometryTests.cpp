// Where the infrared pass of the dust removal lies: the library's margin beside the frame,
// kept inside the film area with the rest padded, and the pass at the infrared resolution.
#include "framework/film/VoraGeometry.h"

#include <gtest/gtest.h>

namespace {

SScanInfo Visible(double x, double y, double width, double height, UInt32 resolution)
{
    SScanInfo v;
    v.originX = x;
    v.originY = y;
    v.width = width;
    v.height = height;
    v.xResolution = v.yResolution = resolution;
    v.scanPixelType = kScanPixelRGB;
    v.scanBitDepth = 24;
    v.bytesPerLine = UInt32(width) * 3;
    return v;
}

TEST(PlanInfraredPass, TheMarginIsScannedWhereThereIsFilmAndPaddedWhereThereIsNone)
{
    struct Case {
        const char* name;
        double x, width, film;
        UInt32 padLeft, outWidth, padRight;
        double scanX;
    };
    // 400 dpi: 20 pixels of margin on each side, the file 40 pixels wider than the frame.
    for (const Case& c : {
             Case{"inside the film", 100, 300, 1000, 0, 340, 0, 80},
             Case{"at the left edge", 5, 300, 1000, 15, 325, 0, 0},
             Case{"on the left edge", 0, 300, 1000, 20, 320, 0, 0},
             Case{"at the right edge", 690, 300, 1000, 0, 330, 10, 670},
             Case{"wider than the film less its margins", 10, 985, 1000, 10, 1000, 15, 0},
         }) {
        SCOPED_TRACE(c.name);
        const SInfraredPlan plan = PlanInfraredPass(Visible(c.x, 50, c.width, 200, 400), c.film, 400, 400);
        EXPECT_EQ(plan.pass.padLeft, c.padLeft);
        EXPECT_EQ(plan.pass.outWidth, c.outWidth);
        EXPECT_EQ(plan.pass.padRight, c.padRight);
        EXPECT_EQ(plan.pass.FileWidth(), UInt32(c.width) + 40) << "exactly the library's margin on each side";
        EXPECT_EQ(plan.pass.outHeight, 200u);
        EXPECT_DOUBLE_EQ(plan.scan.originX, c.scanX);
        EXPECT_DOUBLE_EQ(plan.scan.width, c.outWidth) << "only film is scanned";
        EXPECT_EQ(plan.pass.scanWidth, c.outWidth);
        EXPECT_EQ(plan.scan.scanPixelType, kScanPixelGray);
        EXPECT_EQ(plan.scan.scanBitDepth, 8);
        EXPECT_EQ(plan.scan.bytesPerLine, c.outWidth);
        EXPECT_EQ(plan.scan.multiFlag, 1);
    }
}

// At 3200 dpi the infrared is scanned at 1600: the device's area halves, the file stays at the
// visible resolution.
TEST(PlanInfraredPass, AnotherInfraredResolutionScalesTheScanNotTheFile)
{
    const SInfraredPlan plan = PlanInfraredPass(Visible(1000, 400, 2000, 1000, 3200), 20000, 1600, 1600);
    EXPECT_EQ(plan.pass.padLeft, 0u);
    EXPECT_EQ(plan.pass.outWidth, 2320u);  // 160 pixels of margin on each side
    EXPECT_EQ(plan.pass.outHeight, 1000u);
    EXPECT_EQ(plan.scan.xResolution, 1600u);
    EXPECT_EQ(plan.scan.yResolution, 1600u);
    EXPECT_DOUBLE_EQ(plan.scan.originX, 420);
    EXPECT_DOUBLE_EQ(plan.scan.originY, 200);
    EXPECT_EQ(plan.pass.scanWidth, 1160u);
    EXPECT_EQ(plan.pass.scanHeight, 500u);
    EXPECT_EQ(plan.scan.bytesPerLine, 1160u);
}

} // namespace
