// The whole glass at the lowest resolutions, in every depth a flatbed scan serves: up to 67 dpi
// the device scans at 67 dpi, whose pixels are not whole numbers of the device's units, and a
// width or length that lost a pixel on its way through them failed the scan.
#include "ScanClient.h"
#include "VirtualScannerProbe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using scantest::Client;
using scantest::Scan;

// The glass at 1600 dpi (the whole-glass paper size).
constexpr UInt32 kGlassWidth = 13602, kGlassHeight = 18714;

struct Depth {
    const char* name;
    TW_UINT16 pixelType;
    TW_UINT16 bitDepth;
};

// Paper white (the chart's first grey step) and its darkest step, an inch down.
struct Samples {
    int white, black;
};

Samples StepsOf(const Scan& scan, const Depth& depth, UInt32 dpi, UInt32 whiteBit)
{
    const UInt32 y = dpi, xWhite = dpi / 3, xBlack = UInt32(scan.info.ImageWidth) - dpi / 2;
    const UInt8* row = scan.Row(y);
    auto sample = [&](UInt32 x) -> int {
        switch (depth.bitDepth * (depth.pixelType == TWPT_RGB ? 3 : 1)) {
        case 1: return UInt32((row[x / 8] >> (7 - x % 8)) & 1) == whiteBit ? 255 : 0;
        case 48: {
            UInt16 green = 0;
            std::memcpy(&green, row + x * 6 + 2, 2);
            return green >> 8;
        }
        default: return scan.At(x, y, depth.pixelType == TWPT_RGB ? 1 : 0);
        }
    };
    return {sample(xWhite), sample(xBlack)};
}

TEST(WholeGlassScan, TheLowestResolutionsScanInEveryDepth)
{
    Client client;
    const auto scanner = scantest::TheVirtualScanner();
    ASSERT_TRUE(scanner);
    scantest::Unpace(*scanner);
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    // Every resolution up to 67 dpi scans at 67 dpi: 60 dpi in every depth, 50 in one.
    const Depth bw{"black and white", TWPT_BW, 1}, grey{"grey", TWPT_GRAY, 8}, colour{"colour", TWPT_RGB, 8},
        deep{"48-bit colour", TWPT_RGB, 16};
    const struct {
        UInt32 dpi;
        Depth depth;
    } cases[] = {{60, bw}, {60, grey}, {60, colour}, {60, deep}, {50, grey}};
    for (const auto& [dpi, depth] : cases) {
        ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
        ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, depth.pixelType), TWRC_SUCCESS);
        ASSERT_EQ(client.SetOne(ICAP_BITDEPTH, TWTY_UINT16, depth.bitDepth), TWRC_SUCCESS);
        ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, float(dpi)), TWRC_SUCCESS);
        ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, float(dpi)), TWRC_SUCCESS);
        const Scan scan = client.TakeImage();
        ASSERT_EQ(scan.rc, TWRC_XFERDONE) << dpi << " dpi " << depth.name << ": condition " << scan.condition;
        EXPECT_EQ(UInt32(scan.info.ImageWidth), kGlassWidth * dpi / 1600) << dpi << " dpi " << depth.name;
        EXPECT_EQ(UInt32(scan.info.ImageLength), kGlassHeight * dpi / 1600) << dpi << " dpi " << depth.name;
        // With the chocolate pixel flavour a set bit is white.
        const UInt32 whiteBit = client.GetCurrent(ICAP_PIXELFLAVOR) == TWPF_CHOCOLATE ? 1 : 0;
        const Samples steps = StepsOf(scan, depth, dpi, whiteBit);
        EXPECT_GT(steps.white, 200) << dpi << " dpi " << depth.name;
        EXPECT_LT(steps.black, 80) << dpi << " dpi " << depth.name;
    }
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

} // namespace
