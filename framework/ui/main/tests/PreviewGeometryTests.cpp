// The arithmetic of the preview road and the scan frame, case by case: the zoomed re-preview's
// crop and resolution (with its guards), the rows a cancelled preview keeps, the size limits of a
// final scan, its frame and its pixel type.
#include "framework/ui/main/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace previewgeometry;

// Sides are compared as text with the six decimals std::to_string gives, in the order left, top,
// right, bottom, so a failure prints both rectangles in full. A difference below the sixth decimal
// goes unnoticed, and -0 would not match 0.
std::string Str(const TRect<double>& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(PreviewGeometry, TheZoomedCropGrowsByAQuarterAroundItsCentreAndIsCutToThePreview)
{
    // The crop 500,600 to 580,740 below is 80 x 140 round 540,670. It grows to 100 x 175, so
    // 490,582.5 to 590,757.5, and the glass then cuts the right to 570 and the bottom to 737.
    const TRect<double> glass(0, 0, 570, 737);  // left, top, right, bottom
    const struct {
        const char* name;
        TRect<double> crop, expected;
    } cases[] = {
        {"wide: 1000 x 100 grows to 1250 x 250 (a fifth of the longer side)", TRect<double>(0, 0, 1000, 100),
         TRect<double>(-125, -75, 1125, 175)},
        {"square in the middle", TRect<double>(100, 100, 180, 180), TRect<double>(90, 90, 190, 190)},
        {"tall", TRect<double>(200, 100, 240, 300), TRect<double>(195, 75, 245, 325)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bounds far wider than any grown crop, so these cases test the growth alone, without the
        // cut.
        EXPECT_EQ(Str(EnlargedZoomCrop(c.crop, TRect<double>(-2000, -2000, 2000, 2000))), Str(c.expected));
    }
    // Cut to the preview area; a crop off it, or empty, leaves nothing to zoom into.
    EXPECT_EQ(Str(EnlargedZoomCrop(TRect<double>(500, 600, 580, 740), glass)), Str(TRect<double>(490, 582.5, 570, 737)));
    EXPECT_TRUE(EnlargedZoomCrop(TRect<double>(700, 800, 760, 900), glass).IsEmpty());
    // No width but 100 high: the least width of a fifth of the longer side must not turn an empty
    // crop into a real one.
    EXPECT_TRUE(EnlargedZoomCrop(TRect<double>(100, 100, 100, 200), glass).IsEmpty());
}

TEST(PreviewGeometry, TheZoomResolutionFillsTheFrameAndAnEmptySideGivesNone)
{
    // One less than the divisor is added before the multiplication, so the result is 599 x 67 /
    // 100 = 401, not the 335 of 500 x 67 / 100.
    EXPECT_EQ(ZoomResolution(100, 500, 67), UInt32((100 - 1 + 500) * 67 / 100));
    EXPECT_EQ(ZoomResolution(1, 500, 67), UInt32(500 * 67));
    // The side is the divisor, so zero has to be caught before the division; a negative side gives
    // 0 as well.
    EXPECT_EQ(ZoomResolution(0, 500, 67), 0u);
    EXPECT_EQ(ZoomResolution(-5, 500, 67), 0u);
}

TEST(PreviewGeometry, ACancelledPreviewKeepsItsRowsFrom96TimesItsResolutionOver600)
{
    // 96 x 67 / 600 is 10.72: the fraction is dropped, not rounded.
    EXPECT_EQ(MinimumPreviewRows(67), 10u);
    EXPECT_EQ(MinimumPreviewRows(300), 48u);
    EXPECT_EQ(MinimumPreviewRows(800), 128u);
    EXPECT_EQ(MinimumPreviewRows(0), 0u);
}

TEST(PreviewGeometry, TheFinalScanLimitsApplyAfterAQuarterTurn)
{
    const struct {
        const char* name;
        // Rotation counts quarter turns. An odd count swaps the sides before the limits apply:
        // 25000 x 9000 becomes 9000 wide and 25000 high, which passes, while two turns leave it
        // 25000 wide and too large.
        long width, height, rotation;
        EColorMode mode;
        bool tooLarge, empty;
        // The width limit for the colour mode, expected even when the height is at fault or the
        // scan is empty.
        UInt32 limit;
    } cases[] = {
        {"10001 wide in 48-bit colour", 10001, 100, 0, kColorModeColor48, true, false, 10000},
        {"10000 wide in 16-bit grey", 10000, 100, 0, kColorModeGray16, false, false, 10000},
        {"21000 wide in 24-bit colour", 21000, 100, 0, kColorModeColor24, false, false, 21000},
        {"21001 wide in 24-bit colour", 21001, 100, 0, kColorModeColor24, true, false, 21000},
        {"30001 high", 100, 30001, 0, kColorModeGray8, true, false, 21000},
        {"25000 x 9000 turned a quarter", 25000, 9000, 1, kColorModeColor24, false, false, 21000},
        {"25000 x 9000 turned three quarters", 25000, 9000, 3, kColorModeColor24, false, false, 21000},
        {"25000 x 9000 upside down", 25000, 9000, 2, kColorModeColor24, true, false, 21000},
        {"0 x 500", 0, 500, 0, kColorModeColor24, false, true, 21000},
        {"500 x 0", 500, 0, 0, kColorModeColor24, false, true, 21000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SScanSizeCheck check = CheckScanSize(c.width, c.height, c.rotation, c.mode);
        EXPECT_EQ(check.tooLarge, c.tooLarge);
        EXPECT_EQ(check.empty, c.empty);
        EXPECT_EQ(check.widthLimit, c.limit);
    }
}

TEST(PreviewGeometry, TheScanFrameScalesTheCropCornerAndAddsTheOutputSize)
{
    // Only the left and top corner is scaled; right and bottom come from adding the output size
    // passed in.
    const TRect<double> crop(40, 30, 140, 90);  // left 40, top 30 at 100 dpi
    // Scale 200 %: top = 30 x 2 x 600 / 100.
    SScanFrame frame = ScanFrame(crop, FrameScale(200, 0, 600), 600, 100, 1200, 720);
    EXPECT_DOUBLE_EQ(frame.top, 360);
    // 40 x 2 x 600 / 100.
    EXPECT_DOUBLE_EQ(frame.left, 480);
    EXPECT_DOUBLE_EQ(frame.bottom, 360 + 720);
    EXPECT_DOUBLE_EQ(frame.right, 480 + 1200);
    // An output resolution of 300 at 600 dpi: the scale is 0.5, whatever 0x801C says.
    EXPECT_DOUBLE_EQ(FrameScale(200, 300, 600), 0.5);
    frame = ScanFrame(crop, FrameScale(200, 300, 600), 600, 100, 10, 10);
    EXPECT_DOUBLE_EQ(frame.top, 30 * 0.5 * 600 / 100);
    // Preview resolution 0 is the basic system: 3200 dpi over 48.
    frame = ScanFrame(crop, 1, 600, 0, 10, 10);
    EXPECT_DOUBLE_EQ(frame.top, 30 * 48 * 600 / 3200.0);
}

TEST(PreviewGeometry, EachColourModeHasItsPixelTypeAndBitDepth)
{
    const struct {
        UInt32 mode;
        bool known;
        UInt16 type, depth;
    } cases[] = {{0, true, 0, 1}, {1, true, 1, 8},  {2, true, 1, 16}, {3, true, 2, 8},
                 {4, true, 2, 8}, {5, true, 2, 16}, {6, false, 9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // 9 belongs to no known mode, so finding it again after mode 6 shows that a refused mode
        // leaves both outputs untouched.
        UInt16 type = 9, depth = 9;
        EXPECT_EQ(PixelTypeAndDepth(c.mode, type, depth), c.known);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(depth, c.depth);
    }
}

TEST(PreviewGeometry, ALengthThroughTheBaseResolutionLosesItsFraction)
{
    // Both steps truncate: 569.8 x 1200 / 67 gives 10205, and 10205 x 67 / 1200 gives 569.
    EXPECT_EQ(ThroughBaseResolution(569.8, 67, 1200), UInt32(UInt32(569.8 * 1200 / 67) * 67 / 1200));
    EXPECT_EQ(ThroughBaseResolution(0, 67, 1200), 0u);
    // A negative length has to become 0 before any conversion, since casting a negative double to
    // an unsigned type is undefined.
    EXPECT_EQ(ThroughBaseResolution(-4, 67, 1200), 0u);
}

}  // namespace
