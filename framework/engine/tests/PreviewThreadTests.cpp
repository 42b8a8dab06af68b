// The preview thread on the scripted device: a preview read band by band into the preview image
// with a message per band, a cancel between bands, a start that fails, a second pass, and the
// preview buffer sized from what the device will deliver, and the scanner deleted mid-pass.
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/image/CImage.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using scripted::gDevice;
using Band = std::pair<uintptr_t, uintptr_t>;
using Bands = std::vector<Band>;

// A window of the preview: the bands it was told of.
class BandLog : public CMessageHandler {
public:
    void HandleMessage(int32_t message, uintptr_t first, uintptr_t last) override
    {
        if (message != kMessagePreviewBand)
            return;
        bands.emplace_back(first, last);
        if (onBand)
            onBand(first, last);
    }
    Bands bands;
    std::function<void(uintptr_t, uintptr_t)> onBand;
};

class PreviewThreadTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        alerts_test::Reset();
        CThread::SetMainThreadID(0);
        m_scanner = std::make_unique<CLV102>();
        ASSERT_EQ(m_scanner->Initialize(), noErr);
        gDevice.calls.clear();
    }
    void TearDown() override
    {
        m_scanner.reset();
        m_image.reset();
        CThread::CleanupThreads();
        scripted::Fixture::TearDown();
    }
    // A grey 67 dpi preview request of width x height pixels; the device answers with
    // deviceBytes x deviceLines.
    void Request(double width, double height, UInt32 deviceBytes, UInt32 deviceLines)
    {
        ASSERT_NE(m_flows.Change({kFlowNoUI, 0, kFlowGray8}), nullptr);
        SScanParam p;
        p.xResolution = p.yResolution = 67;
        p.area.SetRect(0, 0, width, height);
        p.scanPixelType = p.outputPixelType = kScanPixelGray;
        p.scanBitDepth = p.outputBitDepth = 8;
        p.dustRemoval = kVoraOff;
        ASSERT_EQ(m_scanner->SetScanParam(&p, true, 0, 0), noErr);
        gDevice.data = {deviceBytes, deviceLines, deviceBytes * deviceLines};
    }
    // A grey 8-bit preview image, hidden (its processing waits until it is shown).
    CImage* Image(SInt16 width, SInt16 height)
    {
        m_image = std::make_unique<CImage>(Rect{0, 0, height, width}, 67, 8, 1, 0, kImageReflective, 0);
        m_image->SetVisible(0);
        m_scanner->SetPreviewImage(m_image.get());
        return m_image.get();
    }
    // One pass, from the resume to the thread's suspending itself.
    void RunPreview()
    {
        ASSERT_EQ(m_scanner->Preview(), noErr);
        m_scanner->WaitThreadClosed(true);
        EXPECT_EQ(m_scanner->GetPreviewThread()->GetState(), kStoppedThreadState);
    }
    static std::vector<uintptr_t> Reads() { return gDevice.FirstArgs("ReadScan"); }
    // The image's rows from..to hold the scripted device's bytes from byte offset on.
    static bool RowsHoldDeviceBytes(CImage& image, UInt32 from, UInt32 to, UInt64 offset)
    {
        const UInt32 rowBytes = image.GetRowBytes();
        const UInt8* raw = image.GetRawImage();
        for (UInt32 row = from; row < to; ++row)
            for (UInt32 x = 0; x < rowBytes; ++x)
                if (raw[size_t(row) * rowBytes + x] != UInt8(offset + UInt64(row) * rowBytes + x))
                    return false;
        return true;
    }

    CScanFlow m_flows;
    CMessageSender m_sender;
    BandLog m_window;
    std::unique_ptr<CLV102> m_scanner;
    std::unique_ptr<CImage> m_image;
};

TEST_F(PreviewThreadTest, PreviewIsReadBandByBandIntoThePreviewImage)
{
    // 6553 bytes a line: the device scanner's band of 64 KiB is 10 lines.
    Request(6553, 25, 6553, 25);
    CImage* image = Image(6553, 25);
    RunPreview();
    EXPECT_EQ(Reads(), (std::vector<uintptr_t>{65530, 65530, 32765}));
    EXPECT_EQ(m_window.bands, (Bands{{0, 10}, {10, 20}, {20, 25}, {0, 0}}));
    EXPECT_TRUE(RowsHoldDeviceBytes(*image, 0, 25, 0));
    EXPECT_EQ(m_scanner->GetScanError(), noErr);
    short lines = 0;
    EXPECT_NE(m_scanner->GetPreviewImage(&lines), nullptr);
    EXPECT_EQ(lines, 25);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_EQ(gDevice.Count("StopScan"), 1u) << "the last band finished the scan";
    EXPECT_FALSE(m_scanner->IsScanMode());
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(PreviewThreadTest, CancelDuringTheSecondBandKeepsTheFirstBandOnly)
{
    Request(6553, 25, 6553, 25);
    CImage* image = Image(6553, 25);
    // The user cancels while the window draws the first band.
    m_window.onBand = [&](uintptr_t first, uintptr_t) {
        if (first == 0 && m_window.bands.size() == 1)
            m_scanner->SetScanError(userCanceledErr);
    };
    RunPreview();
    EXPECT_EQ(m_window.bands, (Bands{{0, 10}, {0, 0}}));
    EXPECT_EQ(Reads(), (std::vector<uintptr_t>{65530}));
    EXPECT_EQ(m_scanner->GetScanError(), userCanceledErr);
    EXPECT_TRUE(RowsHoldDeviceBytes(*image, 0, 10, 0));
    const UInt8* raw = image->GetRawImage();
    for (size_t i = 10 * 6553; i < 25 * 6553; ++i)
        ASSERT_EQ(raw[i], 0xFF) << "row " << i / 6553 << " was never written";
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
}

// The cancel comes after the pass was asked for and before the thread first ran: the pass ends
// with it, the device neither prepared nor read; the next pass runs whole.
TEST_F(PreviewThreadTest, ACancelBeforeTheThreadRunsEndsThePassUntouched)
{
    Request(6553, 25, 6553, 25);
    Image(6553, 25);
    ASSERT_EQ(m_scanner->Preview(), noErr);
    m_scanner->SetScanError(userCanceledErr);
    m_scanner->WaitThreadClosed(true);
    EXPECT_EQ(m_scanner->GetScanError(), userCanceledErr);
    EXPECT_EQ(m_window.bands, (Bands{{0, 0}}));
    EXPECT_EQ(gDevice.Count("StartScan"), 0u);
    EXPECT_TRUE(Reads().empty());
    EXPECT_FALSE(m_sender.ContainsMessage(kMessageShowError, nullptr, nullptr)) << "a cancel is no failure";
    EXPECT_FALSE(m_scanner->IsScanMode());

    m_window.bands.clear();
    RunPreview();
    EXPECT_EQ(m_window.bands, (Bands{{0, 10}, {10, 20}, {20, 25}, {0, 0}}));
    EXPECT_EQ(m_scanner->GetScanError(), noErr);
}

TEST_F(PreviewThreadTest, StartFailurePostsTheErrorAndStillEndsThePass)
{
    Request(6553, 25, 6553, 25);
    Image(6553, 25);
    gDevice.Queue("SetScanParameter", {kDeviceBadParameter});
    RunPreview();
    EXPECT_EQ(m_scanner->GetScanError(), kDeviceBadParameter);
    EXPECT_EQ(m_window.bands, (Bands{{0, 0}}));
    EXPECT_TRUE(Reads().empty());
    uintptr_t code = 0, mode = 7;
    ASSERT_TRUE(m_sender.ContainsMessage(kMessageShowError, &code, &mode));
    EXPECT_EQ(SInt16(code), kDeviceBadParameter);
    EXPECT_EQ(mode, 0u);
    EXPECT_TRUE(alerts_test::Shown().empty()) << "the main thread shows it when the message comes";
    EXPECT_FALSE(m_scanner->IsScanMode());
}

TEST_F(PreviewThreadTest, ResumingAgainRunsAFreshPass)
{
    Request(6553, 25, 6553, 25);
    CImage* image = Image(6553, 25);
    RunPreview();
    ASSERT_EQ(m_window.bands.size(), 4u);
    m_window.bands.clear();
    gDevice.calls.clear();
    RunPreview();
    EXPECT_EQ(m_window.bands, (Bands{{0, 10}, {10, 20}, {20, 25}, {0, 0}}));
    EXPECT_EQ(Reads(), (std::vector<uintptr_t>{65530, 65530, 32765}));
    EXPECT_EQ(gDevice.Count("StartScan"), 1u);
    // The image holds the second pass's lines, which the device counted on from the first's.
    EXPECT_TRUE(RowsHoldDeviceBytes(*image, 0, 25, 25 * 6553));
    EXPECT_EQ(m_scanner->GetScanError(), noErr);
}

TEST_F(PreviewThreadTest, BufferHoldsWhatTheDeviceDeliversAndAMismatchedImageIsRefused)
{
    // The device delivers more than the request's 100 x 10 pixels: the buffer is sized from the
    // device's lines, which the image of the device's size takes whole.
    Request(100, 10, 6553, 25);
    CImage* image = Image(6553, 25);
    RunPreview();
    EXPECT_EQ(m_scanner->GetScanError(), noErr);
    EXPECT_EQ(Reads().size(), 3u);
    EXPECT_TRUE(RowsHoldDeviceBytes(*image, 0, 25, 0));

    // An image whose rows are not the device's lines would read past the buffer: refused before
    // a line is read, and the device is stopped.
    Image(100, 10);
    gDevice.calls.clear();
    m_window.bands.clear();
    RunPreview();
    EXPECT_EQ(m_scanner->GetScanError(), paramErr);
    EXPECT_TRUE(Reads().empty());
    EXPECT_EQ(m_window.bands, (Bands{{0, 0}}));
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    uintptr_t code = 0;
    EXPECT_TRUE(m_sender.ContainsMessage(kMessageShowError, &code, nullptr));
    EXPECT_EQ(SInt16(code), paramErr);
}

TEST_F(PreviewThreadTest, LinesLongerThanTheBandBudgetAreReadOneByOne)
{
    // 70000 bytes a line leave the 64 KiB band without a whole line: the thread reads one at a
    // time instead of asking for none for ever. Without an image the lines are still counted.
    Request(70000, 3, 70000, 3);
    RunPreview();
    EXPECT_EQ(Reads(), (std::vector<uintptr_t>{70000, 70000, 70000}));
    EXPECT_EQ(m_window.bands, (Bands{{0, 0}}));
    short lines = 0;
    m_scanner->GetPreviewImage(&lines);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(m_scanner->GetScanError(), noErr);
}

TEST_F(PreviewThreadTest, ABandTheDeviceFailsToReadEndsThePassWithItsStatus)
{
    Request(6553, 25, 6553, 25);
    CImage* image = Image(6553, 25);
    gDevice.Queue("ReadScan", {0, kDeviceBadParameter});
    RunPreview();
    EXPECT_EQ(m_scanner->GetScanError(), kDeviceBadParameter);
    EXPECT_EQ(m_window.bands, (Bands{{0, 10}, {0, 0}}));
    EXPECT_TRUE(RowsHoldDeviceBytes(*image, 0, 10, 0));
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
}

TEST_F(PreviewThreadTest, DeletingTheScannerInTheMiddleOfAPassEndsThePassWithoutRunningMore)
{
    // The source closes while the pass waits for its turn (a cancelled film preview returns
    // before the thread has seen the cancel): the thread's stack unwinds, and no more of the
    // pass runs on the scanner being destroyed, neither a band nor its end.
    Request(6553, 25, 6553, 25);
    Image(6553, 25);
    ASSERT_EQ(m_scanner->Preview(), noErr);
    CThread::Yield(m_scanner->GetPreviewThread());
    ASSERT_NE(m_scanner->GetPreviewThread()->GetState(), kStoppedThreadState) << "the pass is under way";
    ASSERT_EQ(gDevice.Count("StartScan"), 1u);
    gDevice.calls.clear();
    m_scanner.reset();
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
    EXPECT_TRUE(Reads().empty());
    EXPECT_TRUE(m_window.bands.empty());
}

} // namespace
