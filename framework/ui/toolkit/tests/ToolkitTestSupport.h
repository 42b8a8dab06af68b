// Shared by the toolkit's window and control tests: the toolkit's classes registered, the test
// layouts and the tab-parts picture open, a top commander standing in for the source controller
// (it carries the attachments the driver's windows offer their events to), the driver's window
// groups, events handed out the way the host's loop hands them, the 1 ms null event, and
// screenshots written into the build folder.
#pragma once

#include "framework/ui/toolkit/CFlatButton.h"
#include "framework/ui/toolkit/CFrameAttachment.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/CLVTabsControl.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/CPictButton.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/tests/PaneTestSupport.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace toolkittests {

using panetests::R;

// Stands in for the source controller: the top of the commander chain, whose attachments see
// the events of the driver's windows.
class SourceController : public LCommander {
public:
    std::vector<CommandT> commands;
    std::vector<UInt8> keys;  // keys that came up the chain to it
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override
    {
        if (inCommand == msg_TabSelect)
            return LCommander::ObeyCommand(inCommand, ioParam);
        commands.push_back(inCommand);
        return true;
    }
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override
    {
        keys.push_back(UInt8(inKeyEvent.message & charCodeMask));
        return true;
    }
};

// Notes the events it sees; swallows mouse events while told to.
class EventSpy : public LAttachment {
public:
    EventSpy() : LAttachment(msg_Event, true) {}
    std::vector<EventKind> seen;
    bool swallowClicks = false;

protected:
    void ExecuteSelf(MessageT, void* ioParam) override
    {
        const auto& e = *static_cast<const EventRecord*>(ioParam);
        seen.push_back(e.what);
        SetExecuteHost(!(swallowClicks && (e.what == mouseDown || e.what == mouseUp)));
    }
};

struct Heard {
    MessageT message;
    void* param;
};

class Recorder : public LListener {
public:
    std::vector<Heard> heard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override { heard.push_back({inMessage, ioParam}); }
    size_t Count(MessageT inMessage) const
    {
        return size_t(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.message == inMessage; }));
    }
};

inline const unsigned char* P(const char* text)  // a Pascal string kept until the next few calls
{
    static unsigned char buffers[8][256];
    static int next = 0;
    unsigned char* b = buffers[next++ % 8];
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    b[0] = UInt8(n);
    std::memcpy(b + 1, text, n);
    return b;
}

// The code of the LException the call throws; noErr when it throws none.
template <class F> ExceptionCode ppobCodeOf(F f)
{
    try {
        f();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return noErr;
}

inline std::string Text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

class ToolkitTest : public panetests::PaneTest {
protected:
    testsupport::TempRoot root;
    SInt16 layouts = -1;
    std::string layoutsPath;
    SourceController controller;
    LEventDispatcher dispatcher;

    void SetUp() override
    {
        panetests::PaneTest::SetUp();
        UControlRegistry::RegisterAMClasses();
        RegisterClass_(LPane);
        RegisterClass_(LView);
        RegisterClass_(LCaption);
        RegisterClass_(CFrameAttachment);
        RegisterClass_(CLVWindow);
        RegisterClass_(CLVEditText);
        RegisterClass_(CLVTabsControl);
        RegisterClassID_(CLVTabsControlImp, 'isTb');
        RegisterClass_(CFlatButton);
        RegisterClassID_(CFlatButtonImp, 'iFbt');
        RegisterClass_(CPictButton);
        RegisterClass_(CLVIconControl);
        RegisterClassID_(CLVIconControlImp, 'iLVi');
        // Inside the root, where the File Manager can name it (the icon registry opens it by
        // its FSSpec, as it opens the driver bundle's resource file).
        const std::filesystem::path copy = root.root() / "Library" / "Toolkit.rsrc";
        std::filesystem::copy_file(TOOLKIT_LAYOUTS, copy);
        layoutsPath = copy.string();
        layouts = OpenResourceFileAtPath(layoutsPath, fsRdPerm);
        ASSERT_NE(layouts, -1);
        LCommander::SetTopCommander(&controller);
        LCommander::SetDefaultCommander(&controller);
        CLVWindow::Initialize();
    }
    void TearDown() override
    {
        panetests::PaneTest::TearDown();  // the windows go first
        CLVWindow::Terminate();
        ULVDrawingUtils::Terminate();
        LCommander::SetDefaultCommander(nullptr);
        LCommander::SetTopCommander(nullptr);
        if (layouts != -1)
            CloseResFile(layouts);
        URegistrar::DisposeClassTable();
    }

    template <class T = CLVWindow> T* MakeWindow(ResIDT inID)
    {
        LWindow* w = LWindow::CreateWindow(inID, &controller);
        auto* typed = dynamic_cast<T*>(w);
        EXPECT_NE(typed, nullptr);
        if (typed && !typed->IsVisible())
            typed->Show();
        DispatchWaiting();
        return typed;
    }

    // Hands every waiting event to the dispatcher, as the host's loop does.
    void DispatchWaiting()
    {
        EventRecord e{};
        for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what != nullEvent)
                dispatcher.DispatchEvent(e);
    }
    // One firing of the 1 ms idle timer with the mouse where it is.
    void IdleOnce()
    {
        EventRecord e{};
        LPeriodical::MakeNullEvent(e);
        dispatcher.DispatchEvent(e);
        LPeriodical::DevoteTimeToRepeaters(e);
    }

    static Point GlobalOf(LPane* pane, SInt16 h, SInt16 v)
    {
        Rect r{};
        pane->CalcLocalFrameRect(r);
        Point p{SInt16(r.top + v), SInt16(r.left + h)};
        pane->LocalToPortPoint(p);
        pane->PortToGlobalPoint(p);
        return p;
    }
    static Point CenterOf(LPane* pane)
    {
        SDimension16 size{};
        pane->GetFrameSize(size);
        return GlobalOf(pane, SInt16(size.width / 2), SInt16(size.height / 2));
    }
    void ClickAt(Point global)
    {
        uitest::Click(global);
        DispatchWaiting();
    }
    void Press(UInt8 charCode)
    {
        uitest::PressKey(charCode, uitest::KeyCodeFor(charCode));
        DispatchWaiting();
    }
    void Type(const std::string& text)
    {
        uitest::Type(text);
        DispatchWaiting();
    }
    // The screen with every visible window, into the build folder.
    void Screenshot(const std::string& name)
    {
        uitest::CompositeScreen();
        ASSERT_EQ(uitest::WriteScreenPNG(panetests::BuildPath(name)), noErr);
    }
};

}  // namespace toolkittests
