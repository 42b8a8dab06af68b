// Scans of a part of the chart in every orientation and depth, the set-up a client that sets
// almost nothing gets, the warning before a very large scan and requests no scan flow serves.
// One source stays open for several scans: each next scan in the same process works.
#include "ScanClient.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

namespace {

using scantest::Client;
using scantest::Scan;
using scantest::SmallArea;

constexpr TW_UINT16 kCapUnsharpMask = 0x8418;
constexpr TW_UINT16 kCapDescreen = 0x8417;
constexpr TW_UINT16 kCapDustRemoval = 0x8012;
constexpr TW_UINT16 kCapScale = 0x801C;

// The sample of the upright image at (x, y) that the turned image holds.
int Turned(const Scan& turned, UInt32 orientation, UInt32 x, UInt32 y, UInt32 width, UInt32 height)
{
    switch (orientation) {
    case 1: return turned.At(height - 1 - y, x);
    case 2: return turned.At(width - 1 - x, height - 1 - y);
    case 3: return turned.At(y, width - 1 - x);
    default: return turned.At(x, y);
    }
}

TEST(ScanModes, EveryOrientationReassemblesTheSameImage)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    SmallArea(client, TWPT_GRAY, 8);
    const Scan upright = client.TakeImage();
    ASSERT_EQ(upright.rc, TWRC_XFERDONE) << upright.condition;
    const UInt32 w = UInt32(upright.info.ImageWidth), h = UInt32(upright.info.ImageLength);
    EXPECT_EQ(w, 100u);
    EXPECT_EQ(h, 50u);
    for (UInt32 orientation : {1u, 2u, 3u}) {
        ASSERT_EQ(client.SetOne(ICAP_ORIENTATION, TWTY_UINT16, orientation), TWRC_SUCCESS);
        const Scan turned = client.TakeImage();
        ASSERT_EQ(turned.rc, TWRC_XFERDONE) << "orientation " << orientation << ": " << turned.condition;
        const bool quarter = orientation != 2;
        EXPECT_EQ(UInt32(turned.info.ImageWidth), quarter ? h : w);
        EXPECT_EQ(UInt32(turned.info.ImageLength), quarter ? w : h);
        int worst = 0;
        for (UInt32 y = 0; y < h; ++y)
            for (UInt32 x = 0; x < w; ++x)
                worst = std::max(worst, std::abs(Turned(turned, orientation, x, y, w, h) - upright.At(x, y)));
        EXPECT_LE(worst, 2) << "orientation " << orientation;
    }
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

TEST(ScanModes, EveryDepthComesBackAsTheSameSteps)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    // Steps 0 to 2 (0.77 inch each) lie at 0.39, 1.16 and 1.93 inches: 9, 48 and 86 pixels in.
    const UInt32 xs[] = {9, 48, 86};
    SmallArea(client, TWPT_GRAY, 8);
    const Scan grey = client.TakeImage();
    ASSERT_EQ(grey.rc, TWRC_XFERDONE) << grey.condition;
    EXPECT_GT(grey.At(xs[0], 25), grey.At(xs[1], 25) + 4);
    EXPECT_GT(grey.At(xs[1], 25), grey.At(xs[2], 25) + 4);

    SmallArea(client, TWPT_RGB, 8);
    const Scan colour = client.TakeImage();
    ASSERT_EQ(colour.rc, TWRC_XFERDONE) << colour.condition;
    EXPECT_EQ(colour.info.BitsPerPixel, 24);

    SmallArea(client, TWPT_RGB, 16);
    const Scan deep = client.TakeImage();
    ASSERT_EQ(deep.rc, TWRC_XFERDONE) << deep.condition;
    EXPECT_EQ(deep.info.BitsPerPixel, 48);
    for (UInt32 x : xs) {
        const UInt8* p = deep.Row(25) + x * 6;
        UInt16 g16 = 0;
        std::memcpy(&g16, p + 2, 2);
        // The same steps, in 16 bits a sample.
        EXPECT_NEAR(g16 >> 8, colour.At(x, 25, 1), 12) << x;
    }

    SmallArea(client, TWPT_BW, 1);
    const Scan lineArt = client.TakeImage();
    ASSERT_EQ(lineArt.rc, TWRC_XFERDONE) << lineArt.condition;
    EXPECT_EQ(lineArt.info.BitsPerPixel, 1);
    // The light steps are white: 1 with the chocolate pixel flavour (0 the darkest), else 0.
    const UInt32 white = (client.GetCurrent(ICAP_PIXELFLAVOR) & 0xFFFF) == TWPF_CHOCOLATE ? 1 : 0;
    auto bit = [&](UInt32 x, UInt32 y) { return UInt32((lineArt.Row(y)[x / 8] >> (7 - x % 8)) & 1); };
    for (UInt32 x : xs)
        EXPECT_EQ(bit(x, 25), white) << x;
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

TEST(ScanModes, AClientThatSetsOnlyTheResolutionGetsAPlainColourScan)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 75), TWRC_SUCCESS);
    const Scan scan = client.TakeImage();
    ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
    EXPECT_EQ(scan.info.PixelType, TWPT_RGB);
    EXPECT_EQ(scan.info.BitsPerPixel, 24);
    EXPECT_EQ(client.GetCurrent(ICAP_LIGHTPATH) & 0xFFFF, UInt32(TWLP_REFLECTIVE));
    EXPECT_EQ(client.GetCurrent(kCapUnsharpMask), 1u);
    EXPECT_EQ(client.GetCurrent(kCapDescreen), 0u);
    EXPECT_EQ(client.GetCurrent(kCapDustRemoval), 3u);
    EXPECT_EQ(client.GetCurrent(kCapScale), 100u);
    // Paper white stays white and the black step black: gamma and masking reached the scan.
    EXPECT_GT(scan.At(5, 15, 1), 200);
    EXPECT_LT(scan.At(UInt32(scan.info.ImageWidth) - 5, 15, 1), 80);
}

// Answers No to the large-scan question when it appears.
class AnswerNo : public LPeriodical {
public:
    AnswerNo() { StartIdling(); }
    void SpendTime(const EventRecord&) override
    {
        if (LWindow::FindWindowByID(301) && !m_answered) {
            m_answered = true;
            uitest::PressKey(27, 0x35);
        }
    }
    bool m_answered = false;
};

TEST(ScanModes, NoToTheLargeScanWarningCancelsTheEnable)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    // The whole glass at 600 dpi in colour: about 102 MB.
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 600), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 600), TWRC_SUCCESS);
    AnswerNo no;
    const Scan scan = client.TakeImage();
    EXPECT_TRUE(no.m_answered);
    EXPECT_EQ(scan.enableRc, TWRC_CANCEL);
}

TEST(ScanModes, ARequestNoScanFlowServesIsRefusedBeforeTheDeviceMoves)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    SmallArea(client, TWPT_GRAY, 16);
    const Scan scan = client.TakeImage();
    EXPECT_EQ(scan.enableRc, TWRC_FAILURE);
    EXPECT_EQ(scan.condition, TWCC_BADVALUE);
    // The source is still good for a request it can serve.
    SmallArea(client, TWPT_GRAY, 8);
    EXPECT_EQ(client.TakeImage().rc, TWRC_XFERDONE);
}

TEST(ScanModes, ABufferTooSmallForARowIsRefusedInsteadOfAskedForEver)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    SmallArea(client, TWPT_GRAY, 8);
    client.m_laterBuffer = 50;  // rows of 100 bytes
    const Scan scan = client.TakeImage();
    EXPECT_EQ(scan.rc, TWRC_FAILURE);
    EXPECT_EQ(scan.condition, TWCC_BADVALUE);
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

} // namespace
