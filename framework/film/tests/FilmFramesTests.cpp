// The film multi-frame mode in process over the virtual film adapter: a client without the
// source's window gets one transfer for each frame the thumbnail thread finds on the holder's
// preview, each cropped to its frame and turned positive; the film scan dialog's estimates over
// a scripted tick source.
#include "MultiScanFixture.h"

#include "framework/detection/CThumbnailThread.h"
#include "framework/film/CFImage.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/LException.h"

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

TEST_F(FilmFramesTest, Probe)
{
    StCurResAndSetLVResFile r;
    for (int id : {200, 203, 202, 210}) {
        try {
            LWindow* w = LWindow::CreateWindow(id, nullptr);
            std::printf("%d ok %p\n", id, (void*)w);
            delete w;
        } catch (const LException& e) {
            std::printf("%d failed %d\n", id, int(e.GetErrorCode()));
        }
    }
}

TEST_F(FilmFramesTest, EveryFrameOfTheStripHolderIsATransferOfItsOwn)
{
    NegotiateFilm();
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    std::vector<Transfer> got;
    for (int i = 0; i < 14; ++i) {
        got.push_back(Take());
        if (got.back().pending <= 0)
            break;
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().infoRc, TWRC_SUCCESS) << tpm::sTwStatus;
    EXPECT_EQ(got.size(), 12u);
    for (const auto& a : alerts_test::Shown())
        std::printf("alert %d %s | %s | %s\n", int(a.alertID), a.message.c_str(), a.explanation.c_str(), a.items.empty() ? "" : a.items[0].c_str());
    std::printf("scan error %d\n", int(Scanner()->GetScanError()));
    for (const Transfer& t : got)
        std::printf("%dx%d pending %d rc %d\n", int(t.info.ImageWidth), int(t.info.ImageLength), int(t.pending), int(t.rc));
}

} // namespace
