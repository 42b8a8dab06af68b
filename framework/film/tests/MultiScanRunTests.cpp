// Whole multi-scan runs over the virtual scanner's test chart, in process: the main window's
// multi-crop of three frames handed as three transfers in turn, each cut from the one spool
// scan; the run without the interface on an empty glass (the whole glass, one transfer); the
// client's settings back after either; nothing left in the private temporary folder.
#include "MultiScanFixture.h"

#include "framework/twain/CCapMgr.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/UITestDriver.h"
#include "testsupport/PhotoPage.h"

#include <gtest/gtest.h>

#include <array>
#include <unistd.h>

namespace {

using namespace multitest;

// The chart's near-white first grey step, its blue patch and its near-black last step.
const std::vector<std::array<double, 4>> kThreeFrames = {
    {0.1, 0.3, 0.6, 1.5}, {3.0, 2.3, 4.0, 3.3}, {7.85, 0.3, 8.35, 1.0}};

TEST_F(MultiScanTest, AMultiCropHandsEachFrameInTurnCutFromOneScan)
{
    Negotiate();
    // The client's own frame, which the run's frames stand in for while it lasts.
    TW_IMAGELAYOUT layout{};
    layout.Frame = {UTwHelper::FloatToFix32(1), UTwHelper::FloatToFix32(1.5f), UTwHelper::FloatToFix32(2),
                    UTwHelper::FloatToFix32(3)};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    ASSERT_EQ(tpm::ImageLayoutSet(nullptr, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, reinterpret_cast<char*>(&layout)),
              TWRC_SUCCESS);
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    tpm::sTwMessages.Clear();
    MultiCrop(kThreeFrames);
    ASSERT_EQ(tpm::GetState(), kTwainStateXferReady) << "the first frame is ready";
    EXPECT_EQ(Mode().GetMaxBlockNum(), 3u);

    struct Expect {
        TW_INT32 width, height;
        TW_INT16 pending;
        bool (*looks)(double r, double g, double b);
    };
    const Expect expected[] = {
        {25, 60, 2, [](double r, double g, double b) { return r > 200 && g > 200 && b > 200; }},
        {50, 50, 1, [](double r, double g, double b) { return b > 180 && r < 130 && g < 130 && b > r + 100; }},
        {25, 35, 0, [](double r, double g, double b) { return r < 60 && g < 60 && b < 60; }},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.pending);
        const Transfer t = Take();
        ASSERT_EQ(t.rc, TWRC_XFERDONE) << t.condition;
        EXPECT_NEAR(t.info.ImageWidth, e.width, 1);
        EXPECT_NEAR(t.info.ImageLength, e.height, 1);
        EXPECT_EQ(t.info.PixelType, TWPT_RGB);
        EXPECT_TRUE(e.looks(t.Mean(0), t.Mean(1), t.Mean(2))) << t.Mean(0) << " " << t.Mean(1) << " " << t.Mean(2);
        EXPECT_EQ(t.endRc, TWRC_SUCCESS);
        EXPECT_EQ(t.pending, e.pending);
        EXPECT_EQ(tpm::GetState(), e.pending ? kTwainStateXferReady : kTwainStateEnabled);
    }
    EXPECT_EQ(caps::U32(0x8414), 0u) << "the mode is off after the run";
    EXPECT_EQ(caps::Float(ICAP_XRESOLUTION), 50.0f) << "the client's settings are back";
    EXPECT_EQ(caps::U32(ICAP_PIXELTYPE), UInt32(TWPT_RGB));
    TW_IMAGELAYOUT after{};
    ASSERT_EQ(tpm::ImageLayoutGet(nullptr, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, reinterpret_cast<char*>(&after)),
              TWRC_SUCCESS);
    EXPECT_NEAR(UTwHelper::Fix32ToFloat(after.Frame.Left), 1, 0.01);
    EXPECT_NEAR(UTwHelper::Fix32ToFloat(after.Frame.Top), 1.5, 0.01);
    EXPECT_NEAR(UTwHelper::Fix32ToFloat(after.Frame.Right), 2, 0.01);
    EXPECT_NEAR(UTwHelper::Fix32ToFloat(after.Frame.Bottom), 3, 0.01);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(Scanner()->GetScanError(), noErr);
    EXPECT_TRUE(alerts_test::Shown().empty());
}

// Without the interface a glass with nothing on it is one transfer of the whole glass.
TEST_F(MultiScanTest, WithoutTheInterfaceAnEmptyGlassIsOneTransferOfTheWholeGlass)
{
    const fs::path blank = Root().path() / "blank-glass.png";
    const caps::test::PhotoPage page = caps::test::RenderPage(8.5, 11.7, 50, {}, 238);
    ASSERT_TRUE(caps::test::WritePicture(blank.string(), page.width, page.height, 3, page.rgb.data(), page.width * 3));
    m_glassImage = blank.string();
    m_glassImageDpi = 50;
    TearDown();
    SetUp();
    Negotiate(TWPT_GRAY);
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    const Transfer t = Take();
    ASSERT_EQ(t.rc, TWRC_XFERDONE) << t.condition;
    EXPECT_NEAR(t.info.ImageWidth, 425, 1);
    EXPECT_NEAR(t.info.ImageLength, 585, 1);
    EXPECT_EQ(t.pending, 0);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(caps::U32(0x8414), 0u);
}

// The client's cancel ends the run wherever it comes: in the run without the interface (its
// scans happen in the first image-information call), or in the second frame's transfer of a
// multi-crop. Nothing is shown, the spool files go, the client's settings come back and the
// source asks to be closed.
TEST_F(MultiScanTest, ACancelEndsTheRunAndLeavesNothing)
{
    for (const bool inTheScan : {true, false}) {
        SCOPED_TRACE(inTheScan ? "in the scan" : "in the second transfer");
        ASSERT_NO_FATAL_FAILURE(Fresh());
        bool armed = inTheScan;
        m_controller->onCancelCheck = [&](int) { return armed; };
        if (inTheScan) {
            const Transfer t = Take();
            EXPECT_EQ(t.infoRc, TWRC_CANCEL);
            EXPECT_EQ(t.pending, 0);
        } else {
            MultiCrop(kThreeFrames);
            ASSERT_EQ(Take().pending, 2);
            const Transfer second = Take([&](int call) {
                armed = call == 0;
                return false;
            });
            EXPECT_EQ(second.rc, TWRC_CANCEL);
            EXPECT_EQ(second.pending, 0) << "the third frame is dropped";
        }
        EXPECT_EQ(Scanner()->GetScanError(), userCanceledErr);
        EXPECT_TRUE(tpm::IsMessagePending(MSG_CLOSEDSREQ));
        EXPECT_TRUE(alerts_test::Shown().empty());
        ExpectNothingLeft();
    }
}

// A spool file that cannot be read is a failure the client is told as one (not a cancel):
// the spool scan cut short before the second frame is cut from it, or the cut frame's file
// gone before its strips are read.
TEST_F(MultiScanTest, ASpoolFileThatCannotBeReadFailsTheRun)
{
    for (const bool spool : {true, false}) {
        SCOPED_TRACE(spool ? "the spool scan" : "the cut frame");
        ASSERT_NO_FATAL_FAILURE(Fresh());
        MultiCrop(kThreeFrames);
        ASSERT_EQ(Take().pending, 2);
        const fs::path folder = Root().home() / "Library/Preferences/Velmora 5710K/Temporary Items (private)";
        const std::string pid = std::to_string(getpid());
        if (spool)
            fs::resize_file(folder / ("~LVMultiScan-" + pid + ".tmp"), 100);
        const Transfer second = Take({}, [&] {
            if (!spool)
                fs::remove(folder / ("~LVMultiArea-" + pid + ".tmp"));
        });
        EXPECT_EQ(spool ? second.infoRc : second.rc, TWRC_FAILURE);
        EXPECT_EQ(second.condition, TWCC_OPERATIONERROR);
        EXPECT_NE(Scanner()->GetScanError(), userCanceledErr);
        EXPECT_NE(Scanner()->GetScanError(), noErr);
        EXPECT_EQ(second.pending, 0);
        EXPECT_TRUE(tpm::IsMessagePending(MSG_CLOSEDSREQ));
        EXPECT_FALSE(alerts_test::Shown().empty()) << "the user is told";
        ExpectNothingLeft();
    }
}

// The whole-area scan reads the controller's strips into the spool file: strips without rows
// (a lamp still warming up) are waited through; rows of another width than the run's, or an
// image that ends before the area does, fail the run at once, told, with nothing left.
TEST_F(MultiScanTest, TheSpoolScanWaitsThroughEmptyStripsAndRefusesStripsThatAreNotItsRows)
{
    struct Case {
        const char* what;
        std::function<TW_UINT16(TW_IMAGEMEMXFER*, const std::function<TW_UINT16()>&, int call)> reply;
        SInt16 error;
    };
    const Case cases[] = {
        {"empty strips first",
         [](TW_IMAGEMEMXFER* x, const std::function<TW_UINT16()>& real, int call) -> TW_UINT16 {
             if (call >= 4)
                 return real();
             x->Rows = 0;
             x->BytesWritten = 0;
             return TWRC_SUCCESS;
         },
         noErr},
        {"rows of another width",
         [](TW_IMAGEMEMXFER* x, const std::function<TW_UINT16()>& real, int) {
             const TW_UINT16 rc = real();
             x->BytesPerRow += 3;
             return rc;
         },
         paramErr},
        {"an image shorter than the area",
         [](TW_IMAGEMEMXFER*, const std::function<TW_UINT16()>& real, int call) -> TW_UINT16 {
             const TW_UINT16 rc = real();
             return call == 1 ? TW_UINT16(TWRC_XFERDONE) : rc;
         },
         eofErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Fresh());
        int calls = 0;
        m_controller->onMemXfer = [&](TW_IMAGEMEMXFER* x, const std::function<TW_UINT16()>& real) {
            return c.reply(x, real, calls++);
        };
        MultiCrop(kThreeFrames);
        m_controller->onMemXfer = nullptr;
        EXPECT_EQ(Scanner()->GetScanError(), c.error);
        if (c.error == noErr) {
            EXPECT_EQ(tpm::GetState(), kTwainStateXferReady);
            EXPECT_TRUE(alerts_test::Shown().empty());
            EXPECT_EQ(Take().pending, 2);
            continue;
        }
        EXPECT_LT(calls, 40) << "the run stopped at the first bad strip";
        EXPECT_NE(tpm::GetState(), kTwainStateXferReady);
        EXPECT_FALSE(m_iop->IsXferRunning()) << "the controller's transfer is ended too";
        EXPECT_FALSE(alerts_test::Shown().empty());
        ExpectNothingLeft();
    }
}

// Window 203 in place of the controller's own progress window while a frame is cut and
// handed: its text names the frame; its Cancel stops the run as the client's cancel does.
TEST_F(MultiScanTest, TheProgressWindowNamesTheFrameAndItsCancelStopsTheRun)
{
    Negotiate();
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    MultiCrop(kThreeFrames);
    ASSERT_EQ(Take().pending, 2);
    std::string text;
    bool clicked = false;
    m_controller->onCancelCheck = [&](int) {
        LWindow* window = LWindow::FindWindowByID(203);
        if (clicked || !window || !window->IsVisible())
            return false;
        text = PaneText(window, 'MuTx');
        EXPECT_EQ(uitest::WriteScreenPNG((fs::path(TEST_OUTPUT_DIR) / "multiscan-progress-203.png").string()), noErr);
        if (!ClickPane(window, 'Halt'))
            return false;
        clicked = true;
        return false;  // the click is the cancel
    };
    const Transfer second = Take();
    ASSERT_TRUE(clicked) << "window 203 was up in the second frame's transfer";
    EXPECT_EQ(text, "Preparing image 2 of 3...");
    EXPECT_EQ(second.rc, TWRC_CANCEL);
    EXPECT_EQ(second.pending, 0);
    EXPECT_EQ(Scanner()->GetScanError(), userCanceledErr);
    EXPECT_EQ(LWindow::FindWindowByID(203), nullptr) << "the window is gone";
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

} // namespace
