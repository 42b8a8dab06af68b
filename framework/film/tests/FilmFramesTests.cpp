// The film multi-frame mode in process over the virtual film adapter: a client without the
// source's window gets one transfer for each frame the thumbnail thread finds on the holder's
// preview, each cropped to its frame and turned positive; the film scan dialog's estimates over
// a scripted tick source.
#include "MultiScanFixture.h"

#include "framework/detection/CThumbnailThread.h"
#include "framework/film/CFImage.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "framework/engine/ScanRecords.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CFMultiMode.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/UITestDriver.h"
#include "sim/DeviceEngine.h"
#include "sim/FilmScene.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace multitest;

class FilmFramesTest : public MultiScanTest {
protected:
    void NegotiateFilm(UInt32 filmMode = 0)
    {
        ASSERT_EQ(SetOne(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(0x841A, TWTY_UINT16, filmMode), TWRC_SUCCESS);
        Negotiate();
    }
};

// The virtual strip holder: two strips of six 36 x 24 mm frames. Each transfer is one frame at
// the client's 50 dpi, cropped to the frame (the finder's frame edges lie within a pixel or two
// of the holder's), turned positive (a blue sky, not the negative's orange), and the run leaves
// no file behind.
TEST_F(FilmFramesTest, EveryFrameOfTheStripHolderIsATransferOfItsOwn)
{
    sim::StripLayout landscape;  // the pictures lie along the strips, as a camera's frames do
    landscape.picturesAlongStrip = true;
    m_device->withEngine([&](sim::ScanEngine& engine) {
        if (auto* model = dynamic_cast<sim::DeviceEngine*>(&engine))
            model->setFilm(sim::BuiltInFilm("negative35", landscape));
    });
    NegotiateFilm();
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    std::vector<Transfer> got;
    for (int i = 0; i < 14; ++i) {
        got.push_back(Take());
        ASSERT_EQ(got.back().infoRc, TWRC_SUCCESS) << "transfer " << i + 1 << ": " << tpm::sTwStatus;
        ASSERT_EQ(got.back().rc, TWRC_XFERDONE);
        if (got.back().pending <= 0)
            break;
    }
    ASSERT_EQ(got.size(), 12u);
    const double mm = 50 / 25.4;
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i + 1);
        const Transfer& t = got[i];
        EXPECT_EQ(t.pending, TW_INT16(11 - i));
        const double longSide = std::max(t.info.ImageWidth, t.info.ImageLength) / mm;
        const double shortSide = std::min(t.info.ImageWidth, t.info.ImageLength) / mm;
        EXPECT_NEAR(longSide, 36, 1.5);
        EXPECT_NEAR(shortSide, 24, 1.5);
        ASSERT_EQ(t.info.SamplesPerPixel, 3);
        // Upright and landscape: the sky along the top edge, the wedge rising along the bottom.
        EXPECT_GT(t.info.ImageWidth, t.info.ImageLength);
        double sum[3] = {0, 0, 0};
        const UInt32 w = UInt32(t.info.ImageWidth), h = UInt32(t.info.ImageLength);
        for (UInt32 y = h / 50; y < h / 12; ++y)
            for (UInt32 x = w / 10; x < w - w / 10; ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += t.pixels[size_t(y) * t.rowBytes + size_t(x) * 3 + size_t(c)];
        EXPECT_GT(sum[2], sum[0] * 1.3) << "the sky is blue, the negative's orange mask gone";
        auto wedge = [&](UInt32 from, UInt32 to, int c) {
            double v = 0;
            int n = 0;
            for (UInt32 y = h * 93 / 100; y < h * 97 / 100; ++y)
                for (UInt32 x = w * from / 100; x < w * to / 100; ++x, ++n)
                    v += t.pixels[size_t(y) * t.rowBytes + size_t(x) * 3 + size_t(c)];
            return v / n;
        };
        EXPECT_LT(wedge(4, 10, 1) * 2, wedge(90, 96, 1)) << "the wedge rises from the left";
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(caps::Float(ICAP_XRESOLUTION), 50.0f);
    EXPECT_EQ(caps::U32(0x8414), 0u) << "the mode ends with the run";
    // The run shows its own film scan dialog whatever the client asked: no 'PROG' reaches the
    // client, and its CAP_INDICATORS (off) is back once the run is over.
    EXPECT_EQ(std::count(sNotes.begin(), sNotes.end(), uint32_t('PROG')), 0);
    EXPECT_EQ(caps::U32(CAP_INDICATORS), 0u);
}

// The film scan dialog while the third frame is scanned: its counter and time left, then its
// Cancel. Frames 1 and 2 stay delivered; the run ends without a file left.
TEST_F(FilmFramesTest, TheFilmScanDialogCountsTheFramesAndItsCancelEndsTheRun)
{
    NegotiateFilm();
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    ASSERT_EQ(Take().pending, 11);
    ASSERT_EQ(Take().pending, 10);
    std::string number, remain;
    bool clicked = false;
    m_controller->onCancelCheck = [&](int) {
        LWindow* window = LWindow::FindWindowByID(kFilmFramesDialog);
        if (clicked || !window || !window->IsVisible())
            return false;
        number = PaneText(window, 'MNum');
        remain = PaneText(window, 'MlnD');
        EXPECT_EQ(uitest::WriteScreenPNG((fs::path(TEST_OUTPUT_DIR) / "film-scan-dialog-210.png").string()), noErr);
        if (!ClickPane(window, 'Halt'))
            return false;
        clicked = true;
        return false;
    };
    const Transfer third = Take();
    ASSERT_TRUE(clicked) << "window 210 was up in the third frame's transfer";
    EXPECT_EQ(number, "Frame 3 of 12");
    EXPECT_THAT(remain, testing::AnyOf(testing::HasSubstr("minute"), testing::HasSubstr("hour")));
    EXPECT_EQ(third.rc, TWRC_CANCEL);
    EXPECT_EQ(third.pending, 0);
    EXPECT_EQ(LWindow::FindWindowByID(kFilmFramesDialog), nullptr);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// The holder's preview ends early: the device fails in the middle of it, or the client cancels.
// The wait ends with it (not on lines that never come), no frame is handed, nothing is left.
TEST_F(FilmFramesTest, APreScanThatEndsEarlyHandsNoFrame)
{
    struct Case {
        const char* what;
        bool deviceFails;
        TW_UINT16 rc;
    };
    for (const Case c : {Case{"the device fails", true, TWRC_FAILURE}, Case{"the client cancels", false, TWRC_CANCEL}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        NegotiateFilm();
        ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
        m_controller->onCancelCheck = [&](int check) {
            if (check != 3)
                return false;
            if (c.deviceFails)
                m_device->failBulkTransfers(1000);
            return !c.deviceFails;
        };
        const auto start = std::chrono::steady_clock::now();
        const Transfer first = Take();
        m_device->failBulkTransfers(0);
        ASSERT_GE(m_controller->cancelChecks, 3) << "the preview was under way";
        EXPECT_EQ(first.infoRc, c.rc);
        EXPECT_EQ(first.pending, 0);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 120);
        EXPECT_EQ(Mode().GetMaxBlockNum(), 0u);
        EXPECT_EQ(LWindow::FindWindowByID(kFilmPreviewDialog), nullptr);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
}

// Three frames of one size handed over as a window would ('MlCp' frames), the source enabled
// without its window on the film path; the images stay the test's.
class FilmEstimatesTest : public FilmFramesTest {
protected:
    void SetUp() override
    {
        FilmFramesTest::SetUp();
        NegotiateFilm();
        ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
        for (int i = 0; i < 3; ++i) {
            m_images.push_back(std::make_unique<CImage>(Rect{0, 0, 200, 300}, 150, 8, 3, 0, kImageFilm, 0));
            SFMultiInfo record;
            record.image = m_images.back().get();
            record.width = CImageValue(300, 150, CImageValue::kPixels);
            record.height = CImageValue(200, 150, CImageValue::kPixels);
            m_frames.AddItem(record);
        }
        Mode().SetMultiCropParam(&m_frames);
        SetOne(0x8414, TWTY_BOOL, 1);
    }
    void TearDown() override
    {
        CFMultiMode::SetTickSource(nullptr);
        FilmFramesTest::TearDown();
    }
    std::string RemainText()
    {
        Str255 text = {0};
        Mode().GetProRemainTime(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    static std::string Item(SInt16 index)
    {
        StCurResAndSetLVResFile driverResources;
        Str255 text = {0};
        GetIndString(text, 17050, index);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    static inline UInt64 sNow = 0;
    static UInt64 Now() { return sNow; }

    std::vector<std::unique_ptr<CImage>> m_images;
    TArray<SFMultiInfo> m_frames;
};

TEST_F(FilmEstimatesTest, TimeLeftScalesTheFramesTimeByTheBytesLeft)
{
    // Each pending answer adds the ticks since the frame's scan started (none here: 0), so a
    // source that reads sNow adds sNow per frame.
    struct Case {
        const char* what;
        UInt64 ticksPerFrame;
        int framesDone;
        std::string expected;
    };
    const Case cases[] = {
        {"during the first frame nothing is said", 3600, 0, ""},
        {"no time measured yet", 0, 1, Item(6)},
        {"two frames left at a minute each: (120 + 60) / 60", 3600, 1, "About 3 minutes left"},
        {"80 seconds left: rounded up", 2400, 1, "About 2 minutes left"},
        {"50 seconds left", 1500, 1, Item(6)},
        {"an hour left", 108000, 1, Item(8)},
        {"the last frame at a minute a frame", 3600, 2, Item(6)},
        {"the last frame at two minutes a frame", 7200, 2, "About 3 minutes left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode().SetMultiCropParam(&m_frames);
        sNow = c.ticksPerFrame;
        CFMultiMode::SetTickSource(&FilmEstimatesTest::Now);
        for (int i = 0; i < c.framesDone; ++i) {
            UInt16 count = 0;
            EXPECT_FALSE(Mode().MultiGetPendingXfer(&count));
            EXPECT_EQ(count, UInt16(3 - i - 1));
        }
        EXPECT_EQ(Mode().GetCurrentNum(), UInt32(c.framesDone + 1));
        EXPECT_EQ(RemainText(), c.expected);
    }
}

TEST_F(FilmEstimatesTest, FrameSizesCountTheInfraredAndAtLeast10240Bytes)
{
    // The infrared scan is a tenth of an inch wider, at its table's resolution.
    EXPECT_EQ(Mode().GetCurMultImageIRSize(1000, 500, 400, 400), UInt64(1040) * 500);
    EXPECT_EQ(Mode().GetCurMultImageIRSize(1000, 500, 3200, 3200), UInt64(660) * 250);

    caps::SetRaw(0x8012, 3);  // dust removal off
    double done = 0;
    const double plain = Mode().GetTotaleMultImageSize(1, done);
    EXPECT_DOUBLE_EQ(done, plain / 3);
    EXPECT_GT(done, 10240);
    caps::SetRaw(0x8012, 1);
    done = 0;
    EXPECT_GT(Mode().GetTotaleMultImageSize(0, done), plain) << "the infrared bytes are added";
    EXPECT_EQ(done, 0);

    // A frame without an output size still counts.
    caps::SetRaw(0x8012, 3);
    for (ArrayIndexT i = 1; i <= 3; ++i)
        m_frames[i].width = CImageValue();
    Mode().SetMultiCropParam(&m_frames);
    done = 0;
    EXPECT_DOUBLE_EQ(Mode().GetTotaleMultImageSize(3, done), 3 * 10240.0);
}

TEST_F(FilmEstimatesTest, OnlyFramesTheUserPickedAreCappedAtTheInteractiveResolution)
{
    struct Case {
        UInt8 interactive;
        double resolution;
        UInt32 expected;  // 0: the controller keeps its own
    };
    for (const Case c : {Case{1, 2400, 1600}, Case{0, 2400, 0}, Case{1, 1200, 0}}) {
        SCOPED_TRACE(testing::Message() << "interactive " << int(c.interactive) << " at " << c.resolution);
        for (ArrayIndexT i = 1; i <= 3; ++i)
            m_frames[i].interactive = c.interactive;
        Mode().SetMultiCropParam(&m_frames);
        caps::SetFloat(ICAP_XRESOLUTION, float(c.resolution));
        SScanParam request;
        SMultiScanParam param{&request, 7, 7};
        Mode().MultiGetScanParam(param);
        EXPECT_EQ(param.xResolution, c.expected);
        EXPECT_EQ(param.yResolution, c.expected);
        EXPECT_EQ(request.reserved, 1) << "more frames follow";
    }
    // The frames are the window's: the end of the run leaves them alone.
    Mode().FreeBuffer();
    EXPECT_EQ(Mode().GetMaxBlockNum(), 0u);
    EXPECT_EQ(m_images.front()->GetWidth(), 300);
}

} // namespace
