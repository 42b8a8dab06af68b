// A scan from each page of the scanning window, headless, on the virtual scanner, taken by the
// client as a TWAIN client takes it: the choices made on the page as the user makes them, the
// Scan button clicked, then the image information and the memory transfer through the protocol
// manager until the transfer ends. The picture the client received is written to the test
// output folder, and its size in pixels is what the page promised: the simple page's output
// size at its purpose's resolution, the advanced page's typed size at its typed resolution.
#include "MainWindowFixture.h"

#include "FrameworkResources.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/TPM.h"
#include "framework/twain/UTwHelper.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LTabsControl.h"
#include "testsupport/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace mainwindowtest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The image the client received by memory transfer.
struct Received {
    TW_UINT16 infoRc = TWRC_FAILURE, rc = TWRC_FAILURE, endRc = TWRC_FAILURE;
    TW_IMAGEINFO info{};
    UInt32 rowBytes = 0;
    std::vector<UInt8> pixels;
    UInt32 rows = 0;  // rows delivered
};

class PageScanTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The window as MainWindowTest opens it, on a device that runs its motors fast, with the
        // controller's notices reaching the protocol manager as in the driver.
        controllertest::ControllerTest::SetUp();
        UseFastMotors();
        delete m_iop;
        m_iop = new CFIop(&PageScanTest::Forward);
        tpm::sTwMessages.Clear();
        tpm::sTwStatus = TWCC_SUCCESS;
        tpm::SetState(kTwainStateSourceOpen);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // Enabled with the interface shown.
        tpm::SetState(kTwainStateEnabled);
        window->Select();
    }
    void TearDown() override
    {
        tpm::SetState(kTwainStateSourceOpen);
        tpm::sTwMessages.Clear();
        MainWindowTest::TearDown();
    }
    // A source opened afresh for the next case: the window stays disabled after its scan until
    // the client disables the source.
    void Fresh()
    {
        TearDown();
        SetUp();
    }
    static void Forward(uint32_t code, void* data)
    {
        sNotes.push_back(code);
        tpm::NotifyHandler(code, data);
    }

    static std::vector<std::string> MenuTexts(LPopupButton* inPopup)
    {
        std::vector<std::string> texts;
        MenuRef menu = inPopup ? inPopup->GetMacMenuH() : nullptr;
        for (UInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
            Str255 text = {0};
            GetMenuItemText(menu, i, text);
            texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return texts;
    }
    // A menu choice as the user makes it.
    static void Choose(LPopupButton* inPopup, const std::string& inText)
    {
        ASSERT_NE(inPopup, nullptr);
        const auto texts = MenuTexts(inPopup);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == inText) {
                inPopup->SetValue(SInt32(i + 1));
                return;
            }
        FAIL() << "no menu item " << inText;
    }
    // Text typed into one of the advanced page's fields and confirmed; false when refused.
    bool Type(PaneIDT inID, const std::string& inText)
    {
        CPageAdvanced* page = window->GetPageAdvanced();
        Str255 text = {UInt8(inText.size())};
        std::memcpy(text + 1, inText.data(), inText.size());
        auto* field = dynamic_cast<CLVEditText*>(page->FindPaneByID(inID));
        EXPECT_NE(field, nullptr) << inID;
        if (!field)
            return false;
        field->SetDescriptor(text);
        SConfParam param{field, false, true};
        page->GetAdvMain()->ListenToMessage(msg_ConfirmValue, &param);
        return !param.reject;
    }

    // The client's event loop for one turn: queued events handled, then the controller idles.
    void Turn()
    {
        while (GetNumEventsInQueue(GetCurrentEventQueue()) != 0)
            m_iop->GetWaitNextevent();
        m_iop->Idle(nullptr);
    }
    // What the source told and showed, for a failure's message.
    static std::string Heard()
    {
        std::string s = "; notices:";
        for (uint32_t code : sNotes)
            s += " " + std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
        for (const auto& alert : alerts_test::Shown())
            s += "; alert: " + alert.message;
        return s;
    }
    // Scan clicked; once the source says a transfer is ready, the client takes it.
    Received ClickScanAndTake(const std::string& inPicture)
    {
        Received got;
        sNotes.clear();
        // The window's own queued work first, as a person clicks once the window settled.
        for (int turn = 0; turn < 200 && CLumivastUI::IsWorkPending(); ++turn)
            Turn();
        auto* scan = dynamic_cast<LControl*>(Pane(window->IsSimpleMode() ? 'SScn' : 'Scan'));
        EXPECT_NE(scan, nullptr);
        if (!scan)
            return got;
        EXPECT_TRUE(scan->IsVisible() && scan->IsEnabled());
        scan->SimulateHotSpotClick(kControlButtonPart);
        for (int turn = 0; turn < 2000 && !tpm::IsMessagePending(MSG_XFERREADY); ++turn)
            Turn();
        EXPECT_TRUE(tpm::IsMessagePending(MSG_XFERREADY)) << "no transfer offered" << Heard();
        if (!tpm::IsMessagePending(MSG_XFERREADY))
            return got;
        got.infoRc = tpm::ImageInfoGet(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, reinterpret_cast<char*>(&got.info));
        EXPECT_EQ(got.infoRc, TWRC_SUCCESS);
        if (got.infoRc != TWRC_SUCCESS)
            return got;
        got.rowBytes = (UInt32(got.info.BitsPerPixel) * UInt32(got.info.ImageWidth) + 7) / 8;
        got.pixels.assign(size_t(got.rowBytes) * UInt32(got.info.ImageLength), 0);
        TW_SETUPMEMXFER setup{};
        tpm::SetupMemGet(nullptr, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, reinterpret_cast<char*>(&setup));
        std::vector<UInt8> buffer(std::max<UInt32>(setup.Preferred, got.rowBytes));
        for (int call = 0; call < 1000000; ++call) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, UInt32(buffer.size()), buffer.data()};
            got.rc = tpm::ImageMemXferGet(nullptr, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, reinterpret_cast<char*>(&strip));
            if (got.rc != TWRC_SUCCESS && got.rc != TWRC_XFERDONE)
                break;
            for (UInt32 r = 0; r < strip.Rows; ++r) {
                const UInt32 y = strip.YOffset + r;
                if (y >= UInt32(got.info.ImageLength) || strip.XOffset != 0)
                    continue;
                std::memcpy(got.pixels.data() + size_t(y) * got.rowBytes, buffer.data() + size_t(r) * strip.BytesPerRow,
                            std::min(got.rowBytes, strip.BytesPerRow));
                got.rows = std::max(got.rows, y + 1);
            }
            if (got.rc == TWRC_XFERDONE)
                break;
        }
        EXPECT_EQ(got.rc, TWRC_XFERDONE);
        TW_PENDINGXFERS pending{};
        got.endRc = tpm::PendingEndXfer(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, reinterpret_cast<char*>(&pending));
        EXPECT_EQ(got.endRc, TWRC_SUCCESS);
        // The glass's chart, not a blank or flat strip: its white and its darker steps or patches.
        if (!got.pixels.empty()) {
            const auto [lo, hi] = std::minmax_element(got.pixels.begin(), got.pixels.end());
            EXPECT_GT(int(*hi) - int(*lo), 40) << "a flat picture";
        }
        if (got.info.BitsPerPixel == 8 * got.info.SamplesPerPixel && got.rows != 0)
            EXPECT_TRUE(testsupport::WritePng(OutputPath(inPicture), UInt32(got.info.ImageWidth), got.rows,
                                              got.info.SamplesPerPixel, got.pixels));
        return got;
    }
};

// The simple page: a source, a purpose and an output size chosen, Scan; the client's picture is
// the size at the purpose's resolution (a print size in inches at 300 dpi, or a screen size in
// pixels), in the source's colours.
TEST_F(PageScanTest, TheSimplePagesOutputSizeIsTheClientsPictureAtThePurposesResolution)
{
    struct Case {
        const char* source;
        const char* purpose;
        const char* size;
        SInt32 width, height;  // pixels promised
        double dpi;            // the purpose's
        int samples;
        const char* picture;
    };
    const Case cases[] = {
        {"Colour Photo", "Print", "4 x 6 in", 4 * 300, 6 * 300, 300, 3, "page-scan-simple-colour-4x6.png"},
        {"Greyscale Photo", "Screen or Web", "800 x 600 pixels", 800, 600, 150, 1, "page-scan-simple-grey-800x600.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + ", " + c.purpose + ", " + c.size);
        if (&c != cases)
            ASSERT_NO_FATAL_FAILURE(Fresh());
        CPageSimple* page = window->GetPageSimple();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(window->IsSimpleMode());
        Choose(page->GetSimImageSourceMenuPtr(), c.source);
        Choose(page->GetSimPurposeMenuPtr(), c.purpose);
        Choose(page->GetSimOutputSizeMenuPtr(), c.size);
        const Received got = ClickScanAndTake(c.picture);
        ASSERT_EQ(got.infoRc, TWRC_SUCCESS);
        EXPECT_NEAR(got.info.ImageWidth, c.width, 1);
        EXPECT_NEAR(got.info.ImageLength, c.height, 1);
        EXPECT_EQ(got.info.SamplesPerPixel, c.samples);
        EXPECT_NEAR(UTwHelper::Fix32ToFloat(got.info.XResolution), c.dpi, 0.01);
        EXPECT_NEAR(UTwHelper::Fix32ToFloat(got.info.YResolution), c.dpi, 0.01);
        EXPECT_EQ(got.rows, UInt32(got.info.ImageLength)) << "every row delivered";
    }
}

// The advanced page: a resolution typed and a width and height typed, Scan; the client gets
// exactly those pixels, in inches and in centimetres.
TEST_F(PageScanTest, TheAdvancedPagesTypedSizeAndResolutionAreExactlyThePixelsDelivered)
{
    constexpr UInt32 kInches = 0, kCentimetres = 1;
    struct Case {
        UInt32 units;
        const char* resolution;
        const char* width;
        const char* height;
        SInt32 pixelsWide, pixelsHigh;
        const char* picture;
    };
    const Case cases[] = {
        {kInches, "300", "2", "3", 600, 900, "page-scan-advanced-2x3in-300.png"},
        {kCentimetres, "200", "5.08", "2.54", 400, 200, "page-scan-advanced-5x2cm-200.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + (c.units == kInches ? " in at " : " cm at ") + c.resolution);
        if (&c != cases)
            ASSERT_NO_FATAL_FAILURE(Fresh());
        window->GetModeTabs()->SetValue(2);
        ASSERT_TRUE(window->IsAdvancedMode());
        CAdvMain* main = window->GetPageAdvanced()->GetAdvMain();
        ASSERT_NE(main, nullptr);
        SInt32 unitIndex = sUnitsItems.GetIndex(c.units);
        main->ListenToMessage('Unit', &unitIndex);
        ASSERT_TRUE(Type('aCRs', c.resolution));
        ASSERT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), std::atoi(c.resolution));
        ASSERT_TRUE(Type('aWid', c.width));
        ASSERT_TRUE(Type('aHei', c.height));
        const Received got = ClickScanAndTake(c.picture);
        ASSERT_EQ(got.infoRc, TWRC_SUCCESS);
        EXPECT_EQ(got.info.ImageWidth, c.pixelsWide);
        EXPECT_EQ(got.info.ImageLength, c.pixelsHigh);
        EXPECT_EQ(got.rows, UInt32(got.info.ImageLength)) << "every row delivered";
        EXPECT_NEAR(UTwHelper::Fix32ToFloat(got.info.XResolution), std::atof(c.resolution), 0.01);
    }
}

}  // namespace
