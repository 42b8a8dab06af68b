// The first scan end to end: the virtual scanner's chart through our Data Source Manager,
// Sollary, Korvex, Drevant and Pondrel, by memory transfer without the user interface.
#include "ScanClient.h"
#include "testsupport/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using scantest::Client;
using scantest::Scan;

// The chart: eleven grey steps across the top two inches, six colour patches below them
// (red, green, blue, cyan, magenta, yellow), on 8.5 inches of width.
constexpr double kChartWidth = 8.5;

// The mean of a square of samples around (x, y) inches at the scan's resolution.
double Mean(const Scan& scan, double xInch, double yInch, int channel, double dpi)
{
    const int cx = int(xInch * dpi), cy = int(yInch * dpi);
    const int half = std::max(1, int(dpi / 20));
    double sum = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && y >= 0 && x < scan.info.ImageWidth && y < scan.info.ImageLength) {
                sum += scan.At(UInt32(x), UInt32(y), channel);
                ++n;
            }
    return n ? sum / n : -1;
}

void SaveForLooking(const Scan& scan, const std::string& name)
{
    const auto path = std::filesystem::path(TEST_OUTPUT_DIR) / name;
    testsupport::WritePng(path.string(), UInt32(scan.info.ImageWidth), UInt32(scan.info.ImageLength),
                          scan.info.SamplesPerPixel, scan.pixels);
}

TEST(ChartScan, TheDefaultsGiveTheChartInColour)
{
    Client client;
    ASSERT_TRUE(client.Open());
    // The progress then comes as 'PROG' notifications, not in the driver's window.
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    const Scan scan = client.TakeImage();
    ASSERT_EQ(scan.enableRc, TWRC_SUCCESS) << scan.condition;
    ASSERT_EQ(scan.rc, TWRC_XFERDONE) << "condition " << scan.condition;
    SaveForLooking(scan, "chart-defaults.png");
    EXPECT_EQ(scan.info.PixelType, TWPT_RGB);
    EXPECT_EQ(scan.info.BitsPerPixel, 24);
    const double dpi = double(scan.info.XResolution.Whole);
    EXPECT_NEAR(scan.info.ImageWidth, 8.5 * dpi, dpi * 0.05);

    // The grey steps fall from paper white to near black, each clearly below the one before.
    double previous = 260;
    for (int step = 0; step < 11; ++step) {
        const double x = (step + 0.5) * kChartWidth / 11.0;
        const double g = Mean(scan, x, 1.0, 1, dpi);
        EXPECT_LT(g, previous - 4) << "step " << step;
        // A grey step is grey: its channels agree.
        EXPECT_NEAR(Mean(scan, x, 1.0, 0, dpi), g, 8) << "step " << step;
        EXPECT_NEAR(Mean(scan, x, 1.0, 2, dpi), g, 8) << "step " << step;
        previous = g;
    }
    EXPECT_GT(Mean(scan, 0.4, 1.0, 1, dpi), 200) << "paper white";
    EXPECT_LT(Mean(scan, 8.1, 1.0, 1, dpi), 60) << "near black";

    // The colour patches keep their hue: the strong channels well above the weak ones.
    const int strong[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int patch = 0; patch < 6; ++patch) {
        const double x = (patch + 0.5) * kChartWidth / 6.0;
        double low = 256, high = -1;
        for (int c = 0; c < 3; ++c) {
            const double v = Mean(scan, x, 3.0, c, dpi);
            if (strong[patch][c])
                low = std::min(low, v);
            else
                high = std::max(high, v);
        }
        EXPECT_GT(low, high + 60) << "patch " << patch;
    }

    // Progress came through the client's progress procedure, from 0 to 100.
    ASSERT_FALSE(scan.progress.empty());
    EXPECT_EQ(scan.progress.front(), 0u);
    EXPECT_EQ(scan.progress.back(), 100u);
    EXPECT_TRUE(std::is_sorted(scan.progress.begin(), scan.progress.end()));
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

} // namespace
