// The film preview a scan without the user interface runs first, over the virtual scanner's
// film adapter: the controller's wait for the preview thread ends when the whole preview has
// arrived, when it failed on the device and when the client cancelled it; a source closed right
// after a cancel takes the thread with it. The preview lands in a film image whose live preview,
// over the client's frame, gives the final scan its gains and tables.
#include "ControllerFixture.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CapHandlers.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

namespace {

using namespace controllertest;

// The film controller with a client whose nth cancel check asks to cancel or runs a fault of the
// test.
class PreviewingController : public CFIop {
public:
    using CFIop::CFIop;
    Boolean ObeyCommand(CommandT command, void* ioParam) override
    {
        if (command == kCmdCancelCheck && ++cancelChecks == checkAt) {
            if (onCheck)
                onCheck();
            else
                *static_cast<UInt8*>(ioParam) = 1;
        }
        return CFIop::ObeyCommand(command, ioParam);
    }
    int checkAt = 0;
    int cancelChecks = 0;
    std::function<void()> onCheck;
};

class FilmPreviewTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The device's clock ten times the wall clock's, not fifty: the tests act at the
        // controller's third cancel check, so the preview must still be under way there, and the
        // virtual scanner now makes its lines fast enough to deliver a fast clock's preview in
        // two turns of the preview thread.
        sim::EngineOptions slower;
        slower.timeScale = 10;
        m_device->setScanEngine(std::make_unique<sim::DeviceEngine>(slower));
        delete m_iop;
        m_iop = m_controller = new PreviewingController(&ControllerTest::Notified);
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
        ASSERT_EQ(m_iop->Enable(), noErr);
        CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE, TWTY_UINT16);
    }
    void TearDown() override
    {
        if (m_iop)
            m_iop->Disable();
        ControllerTest::TearDown();
    }
    // The preview, and how long the controller waited in it.
    SInt16 Preview(double& seconds)
    {
        const auto start = std::chrono::steady_clock::now();
        const SInt16 status = m_controller->OnFilmPreview();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return status;
    }
    bool ThreadStopped() const
    {
        CPreviewThread* thread = m_iop->GetScanner()->GetPreviewThread();
        return thread && thread->GetState() == kStoppedThreadState;
    }

    PreviewingController* m_controller = nullptr;
};

TEST_F(FilmPreviewTest, WaitEndsWhenTheWholePreviewHasArrivedInAFilmImage)
{
    // The client's frame (pixels at 150 dpi): the first frame of the left strip of negatives.
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 150, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, 150, TWTY_UINT32);
    const double frame[4] = {52, 25, 265, 167};  // top, left, bottom, right
    const UInt16 ids[4] = {kCapFrameTop, kCapFrameLeft, kCapFrameBottom, kCapFrameRight};
    for (int i = 0; i < 4; ++i)
        CCapMgr::SetCapValue(ids[i], CapValue(&frame[i]), kCapNoType);
    CCapMgr::SetCapValue(kCapFilmType, 0, kCapNoType);

    double seconds = 0;
    EXPECT_EQ(Preview(seconds), noErr);
    EXPECT_TRUE(ThreadStopped());
    EXPECT_FALSE(m_controller->IsPreviewRunning());
    CImage* image = nullptr;
    const SInt32 lines = m_iop->GetScanner()->GetPreviewImage(&image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(lines, image->GetHeight());
    EXPECT_GT(lines, 100);
    EXPECT_EQ(m_iop->GetScanner()->GetScanError(), noErr);
    EXPECT_TRUE(alerts_test::Shown().empty());

    auto* film = dynamic_cast<CFImage*>(image);
    ASSERT_NE(film, nullptr);
    EXPECT_TRUE(film->IsNegativeFilm());
    // Measured over the frame, not over the holder around it.
    const double toPreview = double(film->GetResolution()) / 150.0;
    const Rect measured = film->GetLivePreviewRect();
    EXPECT_NEAR(measured.top, frame[0] * toPreview, 1);
    EXPECT_NEAR(measured.left, frame[1] * toPreview, 1);
    EXPECT_NEAR(measured.bottom, frame[2] * toPreview, 1);
    EXPECT_NEAR(measured.right, frame[3] * toPreview, 1);

    // The film scan the images share holds what the preview brought back; the scanner gets the
    // gains the film image worked out from it.
    tagsAgData uploaded{}, shared{}, downloaded{}, own{};
    m_iop->GetScanner()->GetUploadAGData(&uploaded);
    CFImage::GetUploadAGData(shared);
    m_iop->GetScanner()->GetDownloadAGData(&downloaded);
    film->GetAGData(own);
    EXPECT_EQ(std::memcmp(&shared, &uploaded, sizeof shared), 0);
    EXPECT_EQ(std::memcmp(&downloaded, &own, sizeof own), 0);
    EXPECT_NE(std::memcmp(&downloaded, &uploaded, sizeof own), 0);

    // The scan's tables and the image's first gamma invert the negative in each channel.
    const UInt16* download = m_iop->GetDownloadFirstGammaBuffer();
    unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
    film->GetFirstGamma(&r, &g, &b);
    const unsigned short* first[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(download[c * 65536 + 3000], download[c * 65536 + 20000]) << c;
        EXPECT_GT(first[c][3000], first[c][20000]) << c;
    }
}

TEST_F(FilmPreviewTest, WaitEndsWhenThePreviewFailsOnTheDevice)
{
    // The scanner stops delivering in the middle of the preview: the band read fails, the thread
    // stops with the error, and the wait ends with it instead of waiting for lines that never come.
    m_controller->checkAt = 3;
    m_controller->onCheck = [this] { m_device->failBulkTransfers(1000); };
    double seconds = 0;
    const SInt16 status = Preview(seconds);
    m_device->failBulkTransfers(0);
    ASSERT_GE(m_controller->cancelChecks, 3) << "the preview was under way";
    EXPECT_NE(status, noErr);
    EXPECT_TRUE(ThreadStopped());
    EXPECT_EQ(m_iop->GetScanner()->GetScanError(), status);
    EXPECT_LT(seconds, 120);
    EXPECT_FALSE(alerts_test::Shown().empty());
}

TEST_F(FilmPreviewTest, WaitEndsWhenTheClientCancelsAndTheSourceClosesAtOnce)
{
    // The wait ends on the cancel, mostly before the thread has had its turn to see it (the
    // scripted device's tests take that case step by step); the client then closes the source as
    // the cancelled preview asks, and the thread goes with the scanner without touching the
    // deleted image.
    m_controller->checkAt = 3;
    double seconds = 0;
    EXPECT_EQ(Preview(seconds), userCanceledErr);
    EXPECT_FALSE(m_controller->IsPreviewRunning());
    EXPECT_EQ(m_iop->GetScanner()->GetScanError(), userCanceledErr);
    CImage* image = nullptr;
    const SInt32 lines = m_iop->GetScanner()->GetPreviewImage(&image);
    ASSERT_NE(image, nullptr);
    EXPECT_LT(lines, image->GetHeight());
    EXPECT_TRUE(alerts_test::Shown().empty()) << "a cancel shows nothing";

    m_iop->Disable();
    m_iop->CloseDriver();
    delete m_iop;
    m_iop = m_controller = nullptr;
    EXPECT_EQ(CThread::GetThreads().GetCount(), 0u);
}

} // namespace
