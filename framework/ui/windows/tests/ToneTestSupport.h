// Shared by the tone window tests: the tone windows' classes, layouts, icons and texts; the
// source controller at the top of the commander chain (its state decides whether a close
// hides or closes), a main window the tone windows are made below, the deferred message
// sender, the tone section's double, events handed out as the host's loop hands them, and
// screenshots into the build folder.
#pragma once

#include "AdvToneDouble.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/ShowMessage.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "framework/ui/windows/CToneWindow.h"
#include "framework/ui/windows/ToneWindows.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPeriodical.h"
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
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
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

protected:
    // Only the window base: the scanning window's own set-up needs its whole layout.
    void FinishCreateSelf() override { CLVWindow::FinishCreateSelf(); }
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
        RegisterClass_(CLVIconControl);
        RegisterClassID_(CLVIconControlImp, 'iLVi');
        RegisterClass_(TestMainUI);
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
    // Types the text over the field's (clicked, its text taken away) and confirms it with Return.
    void TypeInto(LView* inWindow, PaneIDT inField, const std::string& inText)
    {
        ClickAt(CenterOf(inWindow->FindPaneByID(inField)));
        Type(std::string(6, '\b') + inText + "\r");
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
