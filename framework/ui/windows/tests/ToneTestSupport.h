// Shared by the tone window tests: the tone windows' classes, layouts, icons and texts; the
// source controller at the top of the commander chain (its state decides whether a close
// hides or closes), the scan settings (the capability store), a main window the tone windows
// are made below, a preview window with an image view and a picture whose raw and displayed
// pixels the test gives, the deferred message sender, the tone section's double, events
// handed out as the host's loop hands them, and screenshots into the build folder.
#pragma once

#include "AdvToneDouble.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapabilityTable.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "framework/ui/windows/ToneWindows.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LPicture.h"
#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/tests/PaneTestSupport.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tonetests {

// The source controller, as far as the windows ask it (its program state).
class TestController : public CIop {
public:
    TestController() : CIop(nullptr) {}
    bool IsDsEvent(EventRecord*) override { return false; }
    void ProcessNextEvent(EventRecord*) override {}
};

// The main window the tone windows are made below; its layout holds a tab group, the first of
// its sub-commanders, as the real window's does.
class TestMainUI : public CLumivastUI {
public:
    static constexpr ClassIDT class_ID = 'tMUI';
    explicit TestMainUI(LStream* inStream) : CLumivastUI(inStream) {}
    // The preview view the window counts as its image view.
    void SetPreviewView(CImageView* inView) { mImageView = inView; }

protected:
    // Only the window base: the scanning window's own set-up needs its whole layout.
    void FinishCreateSelf() override { CLVWindow::FinishCreateSelf(); }
};

// A preview picture: its raw samples raw(x, y, c) and, as the tone settings display them,
// shown(x, y, c) (c 0 red, 1 green, 2 blue; a grey picture reads c 0).
class TestPreview : public CImage {
public:
    template <class Raw, class Shown>
    TestPreview(SInt16 inWidth, SInt16 inHeight, bool inColour, Raw inRaw, Shown inShown)
        : CImage(Rect{0, 0, inHeight, inWidth}, 300, 8, inColour ? 3 : 1, 0, kImageReflective, 0)
    {
        ConvertColor(inColour ? kColorModeColor24 : kColorModeGray8, false);
        // No processing steps: a readout is the raw sample.
        static const SScanFlow sAsScanned{};
        SetScanFlow(&sAsScanned);
        const UInt32 samples = inColour ? 3 : 1, rowBytes = GetRowBytes();
        std::vector<UInt8> raw(size_t(rowBytes) * UInt32(inHeight));
        for (SInt16 y = 0; y < inHeight; ++y)
            for (SInt16 x = 0; x < inWidth; ++x)
                for (UInt32 c = 0; c < samples; ++c)
                    raw[size_t(y) * rowBytes + size_t(x) * samples + c] = UInt8(inRaw(x, y, c));
        SetRawData(0, inHeight, raw.data());
        PrepareOffscreen();
        PixMapHandle pm = GetImage()->GetPixMap();
        const UInt32 shownRowBytes = UInt32(GetPixRowBytes(pm)) & 0x3FFF;
        auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
        for (SInt16 y = 0; y < inHeight; ++y)
            for (SInt16 x = 0; x < inWidth; ++x) {
                UInt8* p = base + size_t(y) * shownRowBytes + size_t(x) * 4;
                p[0] = 0xFF;
                for (UInt32 c = 0; c < 3; ++c)
                    p[1 + c] = UInt8(inShown(x, y, inColour ? c : 0));
            }
    }
};

// What the main window does with the preview's reports: the pointer in an eyedropper tool and
// the picks go to the histogram window, the pointer in pixel-fetch mode to the
// after-adjustment window.
class PreviewRelay : public LListener {
public:
    CHistWindow* histogram = nullptr;
    CAfterHistWindow* after = nullptr;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == kMsgPointChanging && histogram)
            histogram->OnPointChanging(static_cast<const Point*>(ioParam));
        else if (inMessage == kMsgPointSelected && histogram && ioParam)
            histogram->OnPointSelected(*static_cast<const TRect<double>*>(ioParam));
        else if (inMessage == kMsgShowPixel && after)
            after->OnShowPixel(static_cast<const Point*>(ioParam));
    }
};

struct Heard {
    MessageT message;
    bool withValue;
    SInt32 value;  // the value pointed to, when one was
};

// Notes what a broadcaster says; a 32-bit value for the slider, a byte for the handles.
class Recorder : public LListener {
public:
    explicit Recorder(bool inByteValues = false) : mBytes(inByteValues) {}
    std::vector<Heard> heard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        SInt32 value = 0;
        if (ioParam)
            value = mBytes ? SInt32(*static_cast<UInt8*>(ioParam)) : *static_cast<SInt32*>(ioParam);
        heard.push_back({inMessage, ioParam != nullptr, value});
    }
    size_t Count(MessageT inMessage) const
    {
        return size_t(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.message == inMessage; }));
    }

private:
    bool mBytes;
};

// A preview picture: a spot of (250, 30, 60) at the top left and a grey of (200, 180, 160) at
// the top right, each 40 pixels square, over a gradient; displayed 20 levels lighter (kept to
// 255).
inline UInt32 SpotsRaw(SInt16 x, SInt16 y, UInt32 c)
{
    if (x < 40 && y < 40)
        return c == 0 ? 250 : c == 1 ? 30 : 60;
    if (x >= 200 && y < 40)
        return c == 0 ? 200 : c == 1 ? 180 : 160;
    return UInt32((x + y * 2 + c * 40) % 256);
}
inline UInt32 SpotsShown(SInt16 x, SInt16 y, UInt32 c) { return std::min<UInt32>(255, SpotsRaw(x, y, c) + 20); }
// A grey picture: a ramp from black at the left to white at the right, under a dark band.
inline UInt32 GreyRamp(SInt16 x, SInt16 y, UInt32) { return y < 30 ? 40 : UInt32(x * 255 / 239); }

using Curve = std::array<UInt8, 256>;

// The curve a curve view shows for a channel.
inline Curve CurveShown(const CGammaView* inCurves, SInt16 inChannel)
{
    Curve curve{};
    std::copy_n(inCurves->GetCurve(inChannel), 256, curve.begin());
    return curve;
}

inline std::string Text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// Whether exactly the alerts shown are that many of the value-out-of-range message.
inline ::testing::AssertionResult RangeAlertsShown(size_t inCount)
{
    Str255 text{};
    ShowMessage(CToneWindow::kValueRangeAlert, text, true);
    const auto shown = alerts_test::Shown();
    if (shown.size() != inCount)
        return ::testing::AssertionFailure() << shown.size() << " alerts shown";
    for (const auto& alert : shown)
        if (alert.message != Text(text))
            return ::testing::AssertionFailure() << "alert \"" << alert.message << "\"";
    return ::testing::AssertionSuccess();
}

// Puts the text into the field as code does, not typed.
inline void SetFieldText(LView* inView, PaneIDT inID, const std::string& inText)
{
    Str255 text{};
    text[0] = UInt8(std::min<size_t>(inText.size(), 255));
    std::memcpy(text + 1, inText.data(), text[0]);
    if (LPane* pane = inView->FindPaneByID(inID))
        pane->SetDescriptor(text);
}

inline std::string FieldText(LView* inView, PaneIDT inID)
{
    Str255 text{};
    if (LPane* pane = inView->FindPaneByID(inID))
        pane->GetDescriptor(text);
    return Text(text);
}

class ToneWindowTest : public panetests::PaneTest {
protected:
    testsupport::TempRoot root;
    SInt16 resources = -1;
    std::unique_ptr<TestController> controller;
    LEventDispatcher dispatcher;
    CMessageSender* sender = nullptr;
    CAdvTone* toneSection = nullptr;
    TestMainUI* mainUI = nullptr;
    CImage* target = nullptr;
    std::unique_ptr<CCapMgr> settings;
    std::unique_ptr<TestPreview> picture;
    LWindow* previewWindow = nullptr;
    CImageView* preview = nullptr;
    PreviewRelay relay;

    void SetUp() override
    {
        panetests::PaneTest::SetUp();
        alerts_test::Reset();
        ToneSection() = ToneSectionLog{};
        UControlRegistry::RegisterAMClasses();
        RegisterClass_(LPane);
        RegisterClass_(LView);
        RegisterClass_(LCaption);
        RegisterClass_(LPicture);
        RegisterClass_(LTabGroup);
        RegisterClass_(CLVWindow);
        RegisterClass_(CLVEditText);
        RegisterClass_(CGammaView);
        RegisterClass_(CCurveEditView);
        RegisterClass_(CLVIconControl);
        RegisterClassID_(CLVIconControlImp, 'iLVi');
        RegisterClass_(TestMainUI);
        RegisterClass_(CImageView);
        RegisterToneWindowClasses();
        // Inside the root, where the File Manager can name it (the icon registry opens it by
        // its FSSpec, as it opens the driver bundle's resource file).
        const std::filesystem::path copy = root.root() / "Library" / "ToneWindows.rsrc";
        std::filesystem::copy_file(TONE_RESOURCES, copy);
        resources = OpenResourceFileAtPath(copy.string(), fsRdPerm);
        ASSERT_NE(resources, -1);
        controller = std::make_unique<TestController>();
        controller->AddAttachment(new CLVEditConfirmAttachment(msg_Event, true));
        LCommander::SetDefaultCommander(controller.get());
        auto* icons = new CIconDB('Tone', resources);  // the controller deletes it
        RegisterToneWindowIcons(*icons);
        const SInt32 expandIcons[] = {CToneWindow::kExpandedIcon, CToneWindow::kCollapsedIcon};
        icons->RegisterIcons(2, expandIcons);
        settings = std::make_unique<CCapMgr>();
        settings->MakeCapability(sCapDesc, sNumOfCapDesc);
        SetColorMode(kColorModeColor24);
        sender = new CMessageSender;  // the controller deletes it
        CLVWindow::Initialize();
        toneSection = new CAdvTone(nullptr);
        mainUI = dynamic_cast<TestMainUI*>(LWindow::CreateWindow(902, controller.get()));
        ASSERT_NE(mainUI, nullptr);
    }
    void TearDown() override
    {
        panetests::PaneTest::TearDown();  // the windows go first
        delete toneSection;
        delete target;
        picture.reset();
        settings.reset();
        controller.reset();
        if (resources != -1)
            CloseResFile(resources);
        URegistrar::DisposeClassTable();
        alerts_test::Reset();
    }

    // A tone window made below the main window and bound to the tone section, as the advanced
    // page makes them; shown when asked.
    template <class T> T* MakeToneWindow(ResIDT inID, bool inShow = true)
    {
        auto* window = dynamic_cast<T*>(LWindow::CreateWindow(inID, mainUI));
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        window->Initialize(toneSection, mainUI);
        if (inShow) {
            window->Show();
            window->Select();
        }
        DispatchWaiting();
        return window;
    }
    // The tone section's image, whose refresh the windows hold while they change channel.
    CImage* MakeTarget()
    {
        target = new CImage(Rect{0, 0, 4, 4}, 300, 8, 3, 0, kImageReflective, 0);
        ToneSection().targetImage = target;
        return target;
    }

    // The scan settings' colour mode.
    static void SetColorMode(EColorMode inMode) { CCapMgr::SetCapValue(0x8001, CapValue(inMode), kCapNoType); }

    // The preview window (a view of 240 x 160 at its top left) showing the picture, whose image
    // coordinates are its pixels; the view is the main window's image view and the tone
    // section's target, and the picture its target image.
    template <class Raw, class Shown> CImageView* ShowPreview(bool inColour, Raw inRaw, Shown inShown)
    {
        picture = std::make_unique<TestPreview>(240, 160, inColour, inRaw, inShown);
        previewWindow = LWindow::CreateWindow(904, controller.get());
        preview = previewWindow ? dynamic_cast<CImageView*>(previewWindow->FindPaneByID('ImgV')) : nullptr;
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return nullptr;
        preview->SetImageFrame(TRect<double>(0, 0, 240, 160));
        preview->AddListener(&relay);
        preview->SetImage(picture.get());
        mainUI->SetPreviewView(preview);
        ToneSection().targetImage = picture.get();
        ToneSection().targetView = preview;
        previewWindow->Show();
        previewWindow->Select();
        DispatchWaiting();
        return preview;
    }
    // A global point over the preview's image point.
    Point OverPreview(SInt16 inX, SInt16 inY) const { return GlobalOf(preview, inX, inY); }
    // The pointer resting over the preview's image point, as the view's idle time sees it.
    void PointAt(SInt16 inX, SInt16 inY)
    {
        EventRecord e{};
        e.what = nullEvent;
        e.where = OverPreview(inX, inY);
        preview->SpendTime(e);
    }

    // Hands every waiting event to the dispatcher, as the host's loop does.
    void DispatchWaiting()
    {
        EventRecord e{};
        for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what != nullEvent)
                dispatcher.DispatchEvent(e);
    }
    // Every queued deferred message, in order, as idle time delivers them.
    int DeliverDeferred()
    {
        int delivered = 0;
        while (sender->GetMsgQCount() > 0 && delivered < 100) {
            sender->DispatchMessage();
            ++delivered;
        }
        return delivered;
    }
    // Every queued message, the delayed ones too as they fall due (waiting a second at most).
    int DeliverAllDeferred()
    {
        int delivered = 0;
        for (int wait = 0; sender->GetMsgQCount() > 0 && wait < 100 && delivered < 100; ++wait) {
            const UInt32 before = sender->GetMsgQCount();
            sender->DispatchMessage();
            if (sender->GetMsgQCount() < before)
                ++delivered;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return delivered;
    }
    // Whether the queue holds exactly one message, of that number.
    bool OnlyQueued(int32_t inMessage) const
    {
        return sender->GetMsgQCount() == 1 && sender->ContainsMessage(inMessage, nullptr, nullptr);
    }

    static Point GlobalOf(LPane* inPane, SInt16 inH, SInt16 inV)
    {
        Rect r{};
        inPane->CalcLocalFrameRect(r);
        Point p{SInt16(r.top + inV), SInt16(r.left + inH)};
        inPane->LocalToPortPoint(p);
        inPane->PortToGlobalPoint(p);
        return p;
    }
    static Point CenterOf(LPane* inPane)
    {
        SDimension16 size{};
        inPane->GetFrameSize(size);
        return GlobalOf(inPane, SInt16(size.width / 2), SInt16(size.height / 2));
    }
    void ClickAt(Point inGlobal)
    {
        uitest::Click(inGlobal);
        DispatchWaiting();
    }
    void Type(const std::string& inText)
    {
        uitest::Type(inText);
        DispatchWaiting();
    }
    // Types the text over the field's (clicked, its text selected and deleted) and confirms it
    // with Return. Selecting first keeps the result apart from where the click left the caret,
    // which a loaded machine can turn into a double click.
    void TypeInto(LView* inWindow, PaneIDT inField, const std::string& inText)
    {
        ClickAt(CenterOf(inWindow->FindPaneByID(inField)));
        UUI::SelectAllText(inWindow, inField);
        Type("\b" + inText + "\r");
    }
    // Types the text over all of the field's (clicked, its text selected) and confirms it with
    // Return.
    void TypeOver(LView* inWindow, PaneIDT inField, const std::string& inText)
    {
        ClickAt(CenterOf(inWindow->FindPaneByID(inField)));
        UUI::SelectAllText(inWindow, inField);
        Type(inText + "\r");
    }
    // The upper or lower arrow of a pair of little arrows.
    void ClickArrow(LView* inWindow, PaneIDT inArrows, bool inUp)
    {
        ClickAt(ArrowPoint(inWindow->FindPaneByID(inArrows), inUp));
    }
    static Point ArrowPoint(LPane* inArrows, bool inUp)
    {
        SDimension16 size{};
        inArrows->GetFrameSize(size);
        return GlobalOf(inArrows, SInt16(size.width / 2), SInt16(inUp ? 4 : size.height - 4));
    }
    static SInt16 Height(LWindow* inWindow)
    {
        Rect bounds{};
        inWindow->GetGlobalBounds(bounds);
        return SInt16(bounds.bottom - bounds.top);
    }
    // The screen once every waiting update is drawn.
    void Screenshot(const std::string& inName)
    {
        DispatchWaiting();
        uitest::CompositeScreen();
        ASSERT_EQ(uitest::WriteScreenPNG(panetests::BuildPath(inName)), noErr);
    }
};

}  // namespace tonetests
