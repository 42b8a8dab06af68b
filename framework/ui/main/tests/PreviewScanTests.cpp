// The preview and the scan of the scanning window, headless, on the virtual scanner: the client's
// event loop is the test's (events handled, then the controller's idle time), the buttons are
// clicked as the user clicks them, keys come through the event queue. A preview runs the device
// for real, lamp and calibration included, so each test runs few of them.
#include "MainWindowFixture.h"

#include "FrameworkResources.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/ui/main/CShield.h"
#include "framework/ui/toolkit/CLVAttachmentOffer.h"
#include "framework/ui/toolkit/StProgDiolog.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "platform/events/CarbonEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Windows.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace mainwindowtest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

std::string PaneName(PaneIDT inID)
{
    return {char(inID >> 24), char(inID >> 16), char(inID >> 8), char(inID)};
}

constexpr UInt32 kKeyOne = 18, kKeyTwo = 19, kKeyW = 13, kKeyPeriod = 47, kKeyEscape = 53;

// Records the preview thread's bands, each after the window had it; a hook runs at the first.
class Bands : public CMessageHandler {
public:
    std::vector<std::pair<uintptr_t, uintptr_t>> seen;
    std::function<void()> atFirstBand;
    void HandleMessage(int32_t message, uintptr_t p1, uintptr_t p2) override
    {
        if (message != kMessagePreviewBand)
            return;
        seen.emplace_back(p1, p2);
        if (seen.size() == 1 && p2 != 0 && atFirstBand)
            atFirstBand();
    }
};

// The virtual scanner renders a preview's rows in well under a second. Each band the preview
// thread tells of takes a little while here, as on a real device, so the window's event loop
// turns between bands and a test can watch them arrive or cancel in the middle.
class BandPacer : public CMessageHandler {
public:
    void HandleMessage(int32_t inMessage, uintptr_t, uintptr_t) override
    {
        if (inMessage == kMessagePreviewBand)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

class PreviewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The window as MainWindowTest opens it, on a device that runs its motors fast.
        controllertest::ControllerTest::SetUp();
        UseFastMotors();
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        window->AdvancedMode();
        window->Select();
        // The page's work the mode change queued, done before a button is pressed (queued work
        // holds Preview and Scan).
        DeliverStartUpWork();
    }
    // For tests that watch the bands arrive or cancel in the middle (the thread yields to the
    // event loop only every half second).
    void PaceBands() { m_pacer = std::make_unique<BandPacer>(); }
    void TearDown() override
    {
        m_pacer.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<BandPacer> m_pacer;

    // The client's event loop for one turn: queued events handled, then the controller idles.
    void Turn()
    {
        while (GetNumEventsInQueue(GetCurrentEventQueue()) != 0)
            m_iop->GetWaitNextevent();
        m_iop->Idle(nullptr);
    }
    template <class Test> bool TurnUntil(Test inDone, double inSeconds = 90)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(inSeconds);
        while (!inDone()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Turn();
        }
        return true;
    }
    // Turns until the preview ended and its dialog went (message 11000).
    void FinishPreview()
    {
        ASSERT_TRUE(TurnUntil([&] { return !window->IsReceivingPreview(); })) << "the preview never ended";
        ASSERT_TRUE(TurnUntil([&] { return !Dialog(); }, 10)) << "dialog 209 stayed";
    }
    void Click(PaneIDT inID)
    {
        auto* control = dynamic_cast<LControl*>(Pane(inID));
        ASSERT_NE(control, nullptr);
        control->SimulateHotSpotClick(kControlButtonPart);
    }
    static void Key(UInt8 inChar, UInt32 inKeyCode, UInt32 inModifiers = 0)
    {
        events_test::PostKeyDown(inChar, inKeyCode, inModifiers);
        events_test::PostKeyUp(inChar, inKeyCode, inModifiers);
    }
    static LWindow* Dialog() { return LWindow::FindWindowByID(CPreProgDialog::kWindowID); }
    static bool Noted(uint32_t inCode) { return std::count(sNotes.begin(), sNotes.end(), inCode) != 0; }
    CImage* ScannerImage() const
    {
        CImage* image = nullptr;
        m_iop->GetScanner()->GetPreviewImage(&image);
        return image;
    }
    static bool Shown(SInt16 inCode)
    {
        Str255 text{};
        ShowMessage(inCode, text, true);
        const std::string wanted(reinterpret_cast<const char*>(text + 1), text[0]);
        for (const auto& alert : alerts_test::Shown())
            if (alert.message == wanted)
                return true;
        return false;
    }
};

// The Preview button: the preview dialog comes up, its bar follows the rows, which the view
// shows band by band; at the end the window is enabled again and the dialog gone. The crop drawn
// then is what the Scan button hands the client: the frame scaled from the preview's
// resolution to the scan's, and 'SCAN'.
TEST_F(PreviewTest, ThePreviewButtonShowsTheRowsAsTheyArriveThenScanHandsTheCropToTheClient)
{
    PaceBands();
    Click('PrvB');
    ASSERT_TRUE(window->IsReceivingPreview());
    EXPECT_FALSE(window->IsEnabled());
    std::vector<SInt16> lines;
    bool barFollowed = true, dialogShown = false;
    ASSERT_TRUE(TurnUntil([&] {
        if (!window->IsReceivingPreview())
            return true;
        const SInt16 now = window->GetLinesShown();
        if (now > 0 && (lines.empty() || lines.back() != now)) {
            lines.push_back(now);
            LWindow* dialog = Dialog();
            dialogShown |= dialog && dialog->IsVisible();
            auto* bar = dialog ? dynamic_cast<LControl*>(dialog->FindPaneByID(StProgDiolog::kBarPaneID)) : nullptr;
            CImage* image = ScannerImage();
            if (bar && image)
                barFollowed &= bar->GetValue() == SInt32(now * 100 / image->GetHeight());
        }
        return false;
    }));
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(barFollowed);
    ASSERT_GE(lines.size(), 3u) << "the rows came in fewer than three steps";
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    CImage* preview = window->GetPreviewImage();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(window->GetLinesShown(), preview->GetHeight());
    EXPECT_EQ(view->GetImage(), preview);
    EXPECT_EQ(ScannerImage(), preview);
    FinishPreview();
    EXPECT_TRUE(window->IsEnabled());

    // A crop, then Scan at 150 dpi.
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 150, TWTY_UINT32);
    const TRect<double> crop(50, 80, 250, 330);  // left, top, right, bottom at the preview's 67 dpi
    view->SetCropRect(crop, true);
    sNotes.clear();
    Click('Scan');
    EXPECT_TRUE(Noted('SCAN'));
    EXPECT_FALSE(window->IsEnabled());
    const double dpi = window->GetPreviewDPI();
    const double top = caps::Double(kCapFrameTop), left = caps::Double(kCapFrameLeft);
    EXPECT_DOUBLE_EQ(top, 80 * 150 / dpi);
    EXPECT_DOUBLE_EQ(left, 50 * 150 / dpi);
    EXPECT_DOUBLE_EQ(caps::Double(kCapFrameBottom) - top, std::floor(250 * 150 / dpi));
    EXPECT_DOUBLE_EQ(caps::Double(kCapFrameRight) - left, std::floor(200 * 150 / dpi));
    EXPECT_FLOAT_EQ(caps::Float(ICAP_XSCALING), 1.0f);
}

// Command-1 starts the preview; Command-W does nothing while it runs; Escape in the preview
// dialog cancels it, and with more rows than 96 × dpi / 600 the rows shown stay the preview.
TEST_F(PreviewTest, CommandOneStartsAPreviewThatEscapeInItsDialogCancelsKeepingTheRowsShown)
{
    PaceBands();
    Key('1', kKeyOne, cmdKey);
    Turn();
    ASSERT_TRUE(window->IsReceivingPreview()) << "Command-1 started no preview";
    ASSERT_TRUE(TurnUntil([&] { return window->GetLinesShown() > 0 || !window->IsReceivingPreview(); }));
    ASSERT_TRUE(window->IsReceivingPreview()) << "the preview ended before the test could cancel it";
    Key('w', kKeyW, cmdKey);
    Turn();
    ASSERT_EQ(CLumivastUI::sMainUI, window);
    EXPECT_TRUE(window->IsVisible());
    Key(0x1B, kKeyEscape);
    FinishPreview();
    CImage* preview = window->GetPreviewImage();
    ASSERT_NE(preview, nullptr) << "the cancelled preview was thrown away";
    const SInt16 kept = window->GetLinesShown();
    EXPECT_GT(kept, 96 * SInt32(window->GetPreviewDPI()) / 600);
    EXPECT_LT(kept, preview->GetHeight());
    EXPECT_EQ(preview->GetImageHeight(), UInt32(kept));
    EXPECT_TRUE(window->IsEnabled());
}

// While a preview runs the window is disabled under the preview dialog: the advanced page's
// pop-up menus are drawn greyed, not left out; after Escape they are drawn as before the preview.
// Pictures: preview-popups-running.png, preview-popups-cancelled.png.
TEST_F(PreviewTest, TheAdvancedPagesPopupsStayDrawnGreyedWhileAPreviewRunsAndAsBeforeAfterItsCancel)
{
    const PaneIDT popups[] = {'aIms', 'aCMd', 'aPSz', 'aRes', 'aUnt', 'SOSz', 'gerG', 'moIr', 'reDu', 'unSh'};
    CGrafPtr port = GetWindowPort(window->GetMacWindow());
    // Each pop-up's pixels as the window shows them.
    const auto shown = [&] {
        int w = 0, h = 0;
        const std::vector<UInt8> rgb = qdtest::PortRGB(port, &w, &h);
        std::vector<std::vector<UInt8>> out;
        for (PaneIDT id : popups) {
            Rect frame{};
            Pane(id)->CalcPortFrameRect(frame);
            std::vector<UInt8> pixels;
            for (int v = std::max<int>(frame.top, 0); v < std::min<int>(frame.bottom, h); ++v)
                for (int x = std::max<int>(frame.left, 0); x < std::min<int>(frame.right, w); ++x)
                    pixels.insert(pixels.end(), &rgb[(size_t(v) * w + x) * 3], &rgb[(size_t(v) * w + x) * 3 + 3]);
            out.push_back(std::move(pixels));
        }
        return out;
    };
    // Drawn: a good part of the box differs from its top left corner (the page behind the
    // rounded frame).
    const auto drawn = [](const std::vector<UInt8>& pixels) {
        size_t differing = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            differing += std::abs(pixels[i] - pixels[0]) + std::abs(pixels[i + 1] - pixels[1]) +
                             std::abs(pixels[i + 2] - pixels[2]) > 12;
        return differing * 3 * 5 > pixels.size();  // a fifth
    };
    for (PaneIDT id : popups)
        ASSERT_TRUE(Pane(id) && Pane(id)->IsVisible()) << PaneName(id);
    window->Refresh();
    window->UpdatePort();
    const auto before = shown();

    PaceBands();
    Key('1', kKeyOne, cmdKey);
    Turn();
    ASSERT_TRUE(TurnUntil([&] { return window->GetLinesShown() > 0 || !window->IsReceivingPreview(); }));
    ASSERT_TRUE(window->IsReceivingPreview()) << "the preview ended before the test could look";
    ASSERT_FALSE(window->IsEnabled());
    const auto running = shown();
    qdtest::WritePortPNG(port, OutputPath("preview-popups-running.png"));
    Key(0x1B, kKeyEscape);
    FinishPreview();
    ASSERT_TRUE(window->IsEnabled());
    const auto after = shown();
    qdtest::WritePortPNG(port, OutputPath("preview-popups-cancelled.png"));

    for (size_t i = 0; i < std::size(popups); ++i) {
        SCOPED_TRACE(PaneName(popups[i]));
        EXPECT_TRUE(drawn(before[i]));
        EXPECT_TRUE(drawn(running[i])) << "not drawn while the preview ran";
        EXPECT_NE(running[i], before[i]) << "not greyed while the preview ran";
        EXPECT_EQ(after[i], before[i]) << "not drawn again as it was after the cancel";
    }
}

// A zoomed re-preview cancelled (Command-period) at its first band, below 96 × dpi / 600 rows:
// the view shows a white zoom. A normal preview cancelled before its first row: discarded.
TEST_F(PreviewTest, PreviewsCancelledBelowTheirMinimumAreWhitenedWhenZoomedElseDiscarded)
{
    Click('PrvB');
    FinishPreview();
    view->SetCropRect(TRect<double>(100, 100, 160, 160), true);
    {
        Bands bands;
        // The cancel as the thread sees it, at once (a key waits for the thread's next yield).
        bands.atFirstBand = [&] { m_iop->GetScanner()->SetScanError(-128); };
        window->DoPreview(1);
        ASSERT_TRUE(window->IsZoomInMode());
        FinishPreview();
        ASSERT_FALSE(bands.seen.empty());
        EXPECT_LT(bands.seen.front().second, 96 * window->GetPreviewDPI() / 600) << "the first band was not short";
    }
    CImage* zoom = window->GetPreviewImage();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(window->GetLinesShown(), -1);
    EXPECT_EQ(view->GetImage(), zoom);
    std::vector<unsigned char> row(zoom->GetRowBytes());
    bool white = true;
    for (SInt32 y = 0; y < zoom->GetHeight(); y += 97) {
        zoom->GetRawData(row.data(), 0, UInt32(y), UInt32(zoom->GetWidth()), 1);
        white &= std::all_of(row.begin(), row.end(), [](unsigned char b) { return b == 0xFF; });
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(window->IsEnabled());

    Click('PrvB');
    ASSERT_TRUE(window->IsReceivingPreview());
    // The thread once: it prepares the device, then yields before it reads its first band (a
    // whole turn of the loop may let a loaded machine's thread read one).
    ASSERT_NE(m_iop->GetScanner()->GetPreviewThread(), nullptr);
    CThread::Yield(m_iop->GetScanner()->GetPreviewThread());
    ASSERT_EQ(window->GetLinesShown(), 0);
    window->DoCancel();  // what the dialog's Cancel does (its keys and button: tests above and below)
    FinishPreview();
    EXPECT_EQ(window->GetPreviewImage(), nullptr);
    EXPECT_EQ(view->GetImage(), nullptr);
    EXPECT_EQ(ScannerImage(), nullptr);
    EXPECT_TRUE(window->IsEnabled());
}

// A cancel that comes before the preview thread first runs (the dialog's Cancel as the preview
// starts) stops the preview: the thread reads no band, and the preview is discarded.
TEST_F(PreviewTest, ACancelBeforeThePreviewThreadRunsStopsThePreview)
{
    Bands bands;
    Click('PrvB');
    ASSERT_TRUE(window->IsReceivingPreview());
    window->DoCancel();
    FinishPreview();
    for (const auto& band : bands.seen)
        EXPECT_EQ(band.second, 0u) << "the thread read rows " << band.first << " to " << band.second;
    EXPECT_EQ(window->GetPreviewImage(), nullptr);
    EXPECT_EQ(view->GetImage(), nullptr);
    EXPECT_FALSE(m_iop->GetScanner()->IsScanMode()) << "the device still scanning";
    EXPECT_TRUE(window->IsEnabled());
}

// A preview whose image is taller than what the device delivers ends with the thread's last
// message and finishes with the rows that came.
TEST_F(PreviewTest, APreviewThatEndsShortOfItsImageFinishesWhenTheThreadStops)
{
    Click('PrvB');
    ASSERT_TRUE(window->IsReceivingPreview());
    CImage* made = ScannerImage();
    ASSERT_NE(made, nullptr);
    Rect taller = made->GetBounds();
    taller.bottom = SInt16(taller.bottom + 40);
    auto* image = new CImage(taller, made->GetResolution(), long(made->GetRawBPP()), long(made->GetRawSPP()),
                             made->GetRotate(), made->GetImageClass(), 0);
    m_iop->GetScanner()->SetPreviewImage(image);
    delete made;
    FinishPreview();
    ASSERT_EQ(window->GetPreviewImage(), image);
    EXPECT_EQ(window->GetLinesShown(), image->GetHeight() - 40);
    EXPECT_TRUE(window->IsEnabled());
}

// The device goes away: the preview thread's alert 1800 is posted again to close the source
// (-1), it is shown, and the source closes; the window closes with it.
TEST_F(PreviewTest, AnUnpluggedScannerRepostsAlert1800WithMinusOneAndTheSourceCloses)
{
    m_device->unplug();
    struct Alerts : CMessageHandler {
        std::vector<std::pair<uintptr_t, uintptr_t>> seen;
        void HandleMessage(int32_t message, uintptr_t p1, uintptr_t p2) override
        {
            if (message == kMessageShowError)
                seen.emplace_back(p1, p2);
        }
    } alerts;
    Click('PrvB');
    ASSERT_TRUE(TurnUntil([&] { return Noted('CLOS') || !CLumivastUI::sMainUI; }));
    ASSERT_FALSE(alerts.seen.empty());
    EXPECT_EQ(alerts.seen.back().second, uintptr_t(UInt32(0xFFFFFFFF)));
    EXPECT_FALSE(alerts_test::Shown().empty());
    // A failed preview leaves the window disabled: the source is closing.
    if (CLumivastUI::sMainUI) {
        EXPECT_FALSE(window->IsReceivingPreview());
    }
    EXPECT_EQ(Dialog(), nullptr);
}

// The busy rule: while a deferred message is queued or being delivered, Preview, Scan and
// Command-W do nothing and the shield holds clicks in the window, unless the message is one it
// lets through (2100).
TEST_F(PreviewTest, WindowWorkQueuedOrInDeliveryHoldsPreviewScanCommandWAndClicks)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    ASSERT_NE(sender, nullptr);
    Rect port{};
    GetWindowPortBounds(window->GetMacWindow(), &port);
    Point content{SInt16(port.top + 300), SInt16(port.left + 300)};
    window->PortToGlobalPoint(content);
    const auto clickPasses = [&] {
        EventRecord e{};
        e.what = mouseDown;
        e.where = content;
        return OfferToEveryAttachment(m_iop, msg_Event, &e);
    };
    struct Probe : CMessageHandler {
        std::function<void()> during;
        void HandleMessage(int32_t message, uintptr_t, uintptr_t) override
        {
            if ((message == 1000 || message == 2100) && during)
                during();
        }
    } probe;
    const auto tryEverything = [&] {
        sNotes.clear();
        Click('Scan');
        Click('PrvB');
        EventRecord w{};
        w.what = keyDown;
        w.message = 'w';
        w.modifiers = cmdKey;
        window->HandleKeyPress(w);
        return !Noted('SCAN') && !window->IsReceivingPreview() && CLumivastUI::sMainUI == window &&
               window->IsVisible() && window->IsEnabled();
    };

    // Queued: 1001 (a preview again, later).
    sender->PostMessage(window, 1001, 0, 0, 6000);
    EXPECT_TRUE(CLumivastUI::IsWorkPending());
    EXPECT_TRUE(tryEverything());
    EXPECT_FALSE(clickPasses());
    sender->RemoveMessage(1001, 1);

    // In delivery: 1000 being handled (the queue is empty meanwhile); 2100 lets clicks through.
    for (const int32_t message : {1000, 2100}) {
        SCOPED_TRACE(message);
        bool pending = false, nothingDone = false, passed = true;
        probe.during = [&] {
            pending = CLumivastUI::IsWorkPending() && sender->GetMsgQCount() == 0;
            nothingDone = tryEverything();
            passed = clickPasses();
        };
        sender->PostMessage(&probe, message, 0, 0, 0);
        sender->DispatchMessage();
        EXPECT_TRUE(pending);
        EXPECT_TRUE(nothingDone);
        EXPECT_EQ(passed, message == 2100);
        EXPECT_FALSE(CLumivastUI::IsWorkPending());
    }
    // And nothing pending: the click passes.
    EXPECT_TRUE(clickPasses());
}

// Without the parameter database's base-gamma table there is nothing right to preview or scan
// with: a driver file is reported missing, and neither starts. Without the preview's scan-flow
// row no preview image is made.
TEST_F(PreviewTest, AMissingGammaTableOrScanFlowRowStartsNeitherPreviewNorScan)
{
    delete CParamDB::GetDB();
    sNotes.clear();
    Click('PrvB');
    EXPECT_FALSE(window->IsReceivingPreview());
    EXPECT_TRUE(Shown(fnfErr));
    Click('Scan');
    EXPECT_FALSE(Noted('SCAN'));
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(PreviewTest, AMissingScanFlowRowMakesNoPreviewImage)
{
    delete CScanFlow::GetScanFlow();
    Click('PrvB');
    EXPECT_FALSE(window->IsReceivingPreview());
    EXPECT_EQ(ScannerImage(), nullptr);
    EXPECT_TRUE(Shown(-20004));
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_EQ(Dialog(), nullptr);
}

// Escape and Command-period in the preview dialog click its Cancel button, which cancels the
// window's scan; with the button hidden they do nothing (and go no further).
TEST_F(PreviewTest, EscapeAndCommandPeriodInThePreviewDialogClickItsCancelButton)
{
    CScanner* scanner = m_iop->GetScanner();
    const struct {
        const char* name;
        UInt8 charCode;
        UInt32 keyCode, modifiers;
        unsigned char noCancel;
        bool cancels;
    } cases[] = {
        {"Escape", 0x1B, kKeyEscape, 0, 0, true},
        {"Command-period", '.', kKeyPeriod, cmdKey, 0, true},
        {"period alone", '.', kKeyPeriod, 0, 0, false},
        {"Escape without a Cancel button", 0x1B, kKeyEscape, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scanner->ClearScanError();
        CPreProgDialog* dialog = window->CreateProgressWindow(1, c.noCancel);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(FrontWindow(), dialog->GetMacWindow());
        Key(c.charCode, c.keyCode, c.modifiers);
        Turn();
        EXPECT_EQ(scanner->GetScanError(), c.cancels ? -128 : 0);
        EXPECT_EQ(dialog->FindPaneByID(CPreProgDialog::kCancelButtonID)->IsEnabled(), !c.cancels);
        window->CloseProgressWindow();
        EXPECT_EQ(Dialog(), nullptr);
    }
    scanner->ClearScanError();
}

// The dialog's one progress routine: in percent of a total, or a value of a total that becomes
// the bar's maximum; the text redrawn only when it changes, a full bar left in sight 30 ticks.
TEST_F(PreviewTest, ThePreviewDialogShowsAPercentOrAValueOfItsTotal)
{
    CPreProgDialog::SetProgress(10, 100, true);  // no dialog: nothing
    ASSERT_NE(window->CreateProgressWindow(1, 0), nullptr);
    auto* bar = dynamic_cast<LControl*>(Dialog()->FindPaneByID(StProgDiolog::kBarPaneID));
    LPane* text = Dialog()->FindPaneByID(StProgDiolog::kPercentPaneID);
    ASSERT_TRUE(bar && text);
    const auto shown = [&] {
        Str255 t{};
        text->GetDescriptor(t);
        return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
    };
    const struct {
        long value;
        unsigned long total;
        unsigned char percent;
        SInt32 max, bar;
        const char* text;
    } cases[] = {
        {50, 200, true, 100, 25, "25%"},
        {50, 200, false, 200, 50, "50%"},
        {7, 0, false, 200, 7, "7%"},      // no total: the maximum stays
        {7, 0, true, 200, 7, "7%"},       // percent of nothing: nothing changes
        {3, 9, true, 200, 33, "33%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.total) + (c.percent ? " %" : ""));
        CPreProgDialog::SetProgress(c.value, c.total, c.percent);
        EXPECT_EQ(bar->GetMaxValue(), c.max);
        EXPECT_EQ(bar->GetValue(), c.bar);
        EXPECT_EQ(shown(), c.text);
    }
    const auto ticks = [](auto call) {
        const UInt32 start = TickCount();
        call();
        return TickCount() - start;
    };
    EXPECT_GE(ticks([] { CPreProgDialog::SetProgress(100, 100, true); }), StProgDiolog::kFullBarTicks);
    EXPECT_LT(ticks([] { CPreProgDialog::SetProgress(100, 100, true); }), 10u) << "the same text was drawn again";
    window->CloseProgressWindow();
}

// Message 3103 waits for the multiple-crop run: posted again while 0x8414 is set, not after.
// Band messages after a preview ended change nothing.
TEST_F(PreviewTest, TheMultiCropWaitRepeatsWhileTheRunLastsAndLateBandsAreIgnored)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    CCapMgr::SetCapValue(kCapMultiScan, 1, kCapNoType);
    window->HandleMessage(3103, 0, 0);
    EXPECT_TRUE(sender->ContainsMessage(3103, nullptr, nullptr));
    sender->RemoveMessage(3103, 1);
    CCapMgr::SetCapValue(kCapMultiScan, 0, kCapNoType);
    window->HandleMessage(3103, 0, 0);
    EXPECT_FALSE(sender->ContainsMessage(3103, nullptr, nullptr));

    window->HandleMessage(kMessagePreviewBand, 0, 40);
    EXPECT_EQ(window->GetLinesShown(), 0);
    EXPECT_TRUE(window->IsEnabled());
}

}  // namespace
