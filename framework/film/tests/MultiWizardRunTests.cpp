// The multi-photo wizard driving a real run: the scanning window open over five prints on grey
// card on the virtual glass, the wizard started from the window, Start sending 'MlSn' to the multi-scan
// mode, and the client taking one transfer per print.
#include "MultiScanFixture.h"

#include "framework/engine/CMessageSender.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/windows/CMultiWizardWindow.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/UITestDriver.h"
#include "testsupport/PrintMarks.h"

#include <string>

namespace {

using namespace multitest;

class MultiWizardRunTest : public MultiScanTest {
protected:
    void SetUp() override
    {
        // Five prints on grey card, drawn once into the program's tree at 150 dpi.
        const fs::path path = Root().path() / "wizard-five-prints.png";
        if (!fs::exists(path)) {
            const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 150, FivePrints(), kGreyCard);
            ASSERT_TRUE(WritePicture(path.string(), page.width, page.height, 3, page.rgb.data(), page.width * 3));
        }
        m_glassImage = path.string();
        m_glassImageDpi = 150;
        MultiScanTest::SetUp();
    }

    TW_UINT16 EnableWithUI()
    {
        TW_USERINTERFACE ui{1, 0, nullptr};
        return tpm::EnableSource(nullptr, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<char*>(&ui));
    }
    static void RunDeferred()
    {
        for (int i = 0; i < 8; ++i)
            if (CMessageSender* sender = CMessageSender::GetCurrentSender())
                sender->DispatchMessage();
    }
};

TEST_F(MultiWizardRunTest, StartScansTheGlassAndEachOfFivePrintsIsATransferOfItsOwn)
{
    Negotiate();
    ASSERT_EQ(EnableWithUI(), TWRC_SUCCESS);
    CLumivastUI* window = CLumivastUI::sMainUI;
    ASSERT_NE(window, nullptr);
    window->DoMultiplePhoto();
    auto* wizard = dynamic_cast<CMultiWizardWindow*>(LWindow::FindWindowByID(CMultiWizardWindow::kWindowID));
    ASSERT_NE(wizard, nullptr);
    wizard->ListenToMessage('MuSt', nullptr);
    RunDeferred();
    // The source's idle time: the reserved run tells the client it is ready to transfer.
    for (int i = 0; i < 20 && tpm::GetState() != kTwainStateXferReady; ++i) {
        m_iop->Idle(nullptr);
        RunDeferred();
    }
    ASSERT_EQ(tpm::GetState(), kTwainStateXferReady) << "scan error " << m_iop->GetScanner()->GetScanError();
    std::vector<Transfer> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(Take());
        ASSERT_EQ(got.back().infoRc, TWRC_SUCCESS) << "transfer " << i + 1 << ": " << tpm::sTwStatus;
        ASSERT_EQ(got.back().rc, TWRC_XFERDONE);
        if (got.back().pending <= 0)
            break;
    }
    EXPECT_EQ(got.size(), 5u) << "one transfer per print; first " << got[0].info.ImageWidth << "x"
                              << got[0].info.ImageLength << " pending " << got[0].pending;
    for (const Transfer& t : got) {
        EXPECT_GT(t.info.ImageWidth, 40);
        EXPECT_GT(t.info.ImageLength, 40);
    }
    EXPECT_EQ(LWindow::FindWindowByID(CMultiWizardWindow::kWindowID), nullptr) << "a finished run closes the wizard";
}

}  // namespace
