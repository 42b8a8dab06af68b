// The clients that cannot take an empty strip (the Working Group sample, Acrobat, TWAIN
// Bridge and others) have the memory transfer asked again inside the source until rows come:
// through our Data Source Manager such a client never sees a strip of no rows with
// TWRC_SUCCESS, also while a rotated image is being collected, and the repeat still ends when
// the client's buffer cannot take a row or the scanner goes away in the middle.
#include "ScanClient.h"

#include "platform/usb/UsbTestAPI.h"

#include <gtest/gtest.h>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace mem_xfer_repeat_tests {

using scantest::Client;
using scantest::Scan;

void AsTheSample(Client& client)
{
    client.Identify("Working Group", "Direct-Connect", "Sample Application");
}

// 2 by 1 inches of the chart at 50 dpi grey.
void Prepare(Client& client, UInt32 orientation = 0)
{
    ASSERT_EQ(client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 50), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.2f, 0.5f, 2.2f, 1.5f), TWRC_SUCCESS);
    ASSERT_EQ(client.SetOne(ICAP_ORIENTATION, TWTY_UINT16, orientation), TWRC_SUCCESS);
}

int WorstDifference(const Scan& a, const Scan& b)
{
    int worst = a.pixels.size() == b.pixels.size() ? 0 : 256;
    for (size_t i = 0; worst < 256 && i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

TEST(MemXferRepeat, NoEmptyStripReachesTheClientAndTheImageIsTheSame)
{
    // A client without the quirk, for comparison: a half turn is collected in the band file
    // first, and it gets the empty strips of that.
    Client plain;
    ASSERT_TRUE(plain.Open()) << plain.m_openCondition;
    Prepare(plain, 2);
    const Scan plainTurned = plain.TakeImage();
    ASSERT_EQ(plainTurned.rc, TWRC_XFERDONE) << plainTurned.condition;
    EXPECT_GT(plainTurned.emptyStrips, 0);
    plain.Close();

    Client sample;
    AsTheSample(sample);
    ASSERT_TRUE(sample.Open()) << sample.m_openCondition;
    for (UInt32 orientation : {0u, 2u}) {
        SCOPED_TRACE(orientation);
        Prepare(sample, orientation);
        const Scan scan = sample.TakeImage(100 * 4); // four rows a strip: many calls
        ASSERT_EQ(scan.rc, TWRC_XFERDONE) << scan.condition;
        EXPECT_EQ(scan.emptyStrips, 0);
        EXPECT_EQ(scan.info.ImageWidth, 100);
        EXPECT_EQ(scan.info.ImageLength, 50);
        // The virtual lamp still warms a little between calibration and the lines, by how much
        // depends on how long each step took (more on a loaded machine); a lost, doubled or
        // misplaced row of the chart differs by far more.
        if (orientation == 2) {
            EXPECT_LE(WorstDifference(scan, plainTurned), 8);
        }
    }
    EXPECT_TRUE(sample.TemporaryFiles().empty());
}

// A buffer that cannot take one row after the first call would have the source asked again
// for ever: it is refused, and the next scan works. For the sample the repeat inside the first
// call has collected the whole half turn already, so its small buffer meets the band file's
// rows; a plain client's meets the collection itself.
TEST(MemXferRepeat, ABufferTooSmallForARowEndsTheRepeat)
{
    {
        Client plain;
        ASSERT_TRUE(plain.Open()) << plain.m_openCondition;
        Prepare(plain, 2);
        plain.m_laterBuffer = 10;
        const Scan scan = plain.TakeImage();
        EXPECT_FALSE(scan.neverEnded);
        EXPECT_EQ(scan.rc, TWRC_FAILURE);
        EXPECT_EQ(scan.condition, TWCC_BADVALUE);
        EXPECT_TRUE(plain.TemporaryFiles().empty());
    }
    Client sample;
    AsTheSample(sample);
    ASSERT_TRUE(sample.Open()) << sample.m_openCondition;
    for (UInt32 orientation : {0u, 2u}) {
        SCOPED_TRACE(orientation);
        Prepare(sample, orientation);
        sample.m_laterBuffer = 10;
        const Scan scan = sample.TakeImage();
        EXPECT_FALSE(scan.neverEnded);
        EXPECT_EQ(scan.rc, TWRC_FAILURE);
        EXPECT_EQ(scan.condition, TWCC_BADVALUE);
        sample.m_laterBuffer = 0;
        EXPECT_TRUE(sample.TemporaryFiles().empty());
    }
    Prepare(sample);
    const Scan next = sample.TakeImage();
    EXPECT_EQ(next.rc, TWRC_XFERDONE) << next.condition;
}

// The scanner unplugged while a half turn is being collected, from inside the source's repeat
// (at its third progress report): the repeat ends with the failure.
TEST(MemXferRepeat, TheScannerGoneInTheMiddleEndsTheRepeat)
{
    Client sample;
    AsTheSample(sample);
    ASSERT_TRUE(sample.Open()) << sample.m_openCondition;
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 1u);
    Prepare(sample, 2);
    // Long enough to be running (at 100 dpi).
    ASSERT_EQ(sample.SetFix32(ICAP_XRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(sample.SetFix32(ICAP_YRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(sample.SetArea(0.5f, 0.5f, 8.0f, 10.5f), TWRC_SUCCESS);
    bool unplugged = false;
    int reports = 0;
    scantest::sProgressHook = [&](UInt32) {
        if (!unplugged && ++reports == 3) {
            scanners.front()->unplug();
            unplugged = true;
        }
    };
    int strips = 0;
    const Scan failed = sample.TakeImage(750 * 4, [&](Scan&, int) {
        ++strips;
        return false;
    });
    scantest::sProgressHook = nullptr;
    ASSERT_TRUE(unplugged) << reports << " reports; rc " << failed.rc << ", condition " << failed.condition;
    EXPECT_FALSE(failed.neverEnded);
    EXPECT_EQ(strips, 0) << "no strip comes before the whole half turn is collected";
    EXPECT_EQ(failed.rc, TWRC_FAILURE);
    EXPECT_NE(failed.condition, TWCC_SUCCESS);
    EXPECT_TRUE(sample.TemporaryFiles().empty());
    scanners.front()->plugBack();
}

}  // namespace mem_xfer_repeat_tests
