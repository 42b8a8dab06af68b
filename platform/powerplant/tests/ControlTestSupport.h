// Shared by the control tests: a shown document window with the Appearance classes
// registered, a resource file with the menus, tab list and text traits the controls read,
// listeners that record what they hear, and clicks, drags and keys delivered the way the
// application's dispatcher delivers them.
#pragma once

#include "PPobTestSupport.h"

#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"
#include "testsupport/TempRoot.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace controltests {

using panetests::PaneInfo;
using panetests::R;

struct Heard {
    MessageT message;
    SInt32 value;  // what a value message points to (0 for other messages)
    void* param;
};

class Recorder : public LListener {
public:
    std::vector<Heard> heard;
    std::vector<MessageT> pointerMessages{msg_ControlClicked};  // their parameter is no value
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        SInt32 value = 0;
        if (ioParam && std::find(pointerMessages.begin(), pointerMessages.end(), inMessage) == pointerMessages.end())
            value = *static_cast<SInt32*>(ioParam);
        heard.push_back(Heard{inMessage, value, ioParam});
    }
    std::vector<Heard> Of(MessageT inMessage) const
    {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.message == inMessage)
                out.push_back(h);
        return out;
    }
};

// A commander that notes the keys and commands that reach it.
class TopCommander : public LCommander {
public:
    std::vector<UInt8> keys;
    std::vector<CommandT> commands;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override
    {
        keys.push_back(UInt8(inKeyEvent.message & charCodeMask));
        return true;
    }
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override
    {
        if (inCommand == msg_TabSelect)
            return LCommander::ObeyCommand(inCommand, ioParam);
        commands.push_back(inCommand);
        return true;
    }
};

using ppobtests::Bytes;

constexpr ResIDT kMenuID = 400;      // "One", "Two", "Three"
constexpr ResIDT kTabListID = 300;   // "General", "Film", "Colour"
constexpr ResIDT kRedTraitsID = 130; // 10 pt, right, red
constexpr ResIDT kIconID = 19000;    // black 32 x 32

class ControlTest : public panetests::PaneTest {
protected:
    testsupport::TempRoot root;
    std::optional<ppobtests::ResourceFile> resources;
    LWindow* window = nullptr;
    TopCommander top;
    LEventDispatcher dispatcher;

    void SetUp() override
    {
        panetests::PaneTest::SetUp();
        UControlRegistry::RegisterAMClasses();
        Bytes menu;
        menu.u16(kMenuID).u16(0).u16(0).u16(0).u16(0).u32(0xFFFFFFFF).str("Sizes");
        for (const char* item : {"One", "Two", "Three"})
            menu.str(item).u8(0).u8(0).u8(0).u8(0);
        menu.u8(0);
        Bytes tabs;
        tabs.u16(1).u16(3);
        for (const char* title : {"General", "Film", "Colour"})
            tabs.u16(0).str(title).u32(0).u16(0);
        Bytes traits;
        traits.u16(10).u16(0).u16(-1).u16(srcOr).u16(0xFFFF).u16(0).u16(0).u16(0).str("");
        Bytes icon;  // a black square, all of it opaque
        for (int row = 0; row < 64; ++row)
            icon.u32(0xFFFFFFFF);
        resources.emplace(root,
                          std::vector<platform::resources::ResourceRecord>{
                              ppobtests::Rec('MENU', kMenuID, menu), ppobtests::Rec('tab#', kTabListID, tabs),
                              ppobtests::Rec('Txtr', kRedTraitsID, traits), ppobtests::Rec('ICN#', kIconID, icon)},
                          "controls.rsrc");
        ASSERT_NE(resources->RefNum(), -1);

        LCommander::SetTopCommander(&top);
        window = new LWindow(&top, R(100, 100, 500, 700), nullptr, panetests::kDocAttrs);
        window->SetPaneID('ctlw');
        window->Show();
        DispatchWaiting();
    }
    void TearDown() override
    {
        delete window;
        window = nullptr;
        LCommander::SetTopCommander(nullptr);
        resources.reset();
        panetests::PaneTest::TearDown();
    }

    // Hands every classic event waiting to the dispatcher.
    void DispatchWaiting()
    {
        EventRecord e{};
        for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what != nullEvent)
                dispatcher.DispatchEvent(e);
    }

    static Point GlobalOf(LPane* pane, SInt16 h, SInt16 v)  // a point of the pane's local frame
    {
        Rect r;
        pane->CalcLocalFrameRect(r);
        Point p{SInt16(r.top + v), SInt16(r.left + h)};
        pane->LocalToPortPoint(p);
        pane->PortToGlobalPoint(p);
        return p;
    }
    static Point CenterOf(LPane* pane)
    {
        SDimension16 size;
        pane->GetFrameSize(size);
        return GlobalOf(pane, SInt16(size.width / 2), SInt16(size.height / 2));
    }

    void ClickAt(Point global)
    {
        uitest::Click(global);
        DispatchWaiting();
    }
    void DragFromTo(Point from, Point to, int steps = 4)
    {
        uitest::Drag(from, to, steps);
        DispatchWaiting();
    }
    // Pressed at the first point, moved through the others, released at the last.
    void MousePath(const std::vector<Point>& points)
    {
        events_test::PostMouseDown(points.front(), 0, 1);
        for (size_t i = 1; i + 1 < points.size(); ++i)
            events_test::PostMouseMoved(points[i], 0);
        events_test::PostMouseUp(points.back(), 0);
        DispatchWaiting();
    }
    void Type(const std::string& text)
    {
        uitest::Type(text);
        DispatchWaiting();
    }
    void Press(UInt8 charCode, UInt32 keyCode, UInt32 modifiers = 0)
    {
        uitest::PressKey(charCode, keyCode, modifiers);
        DispatchWaiting();
    }

    SPaneInfo Info(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height)
    {
        return PaneInfo(id, window, left, top, width, height);
    }
};

// The Control Manager control behind a pane, or nil when another implementation draws it.
inline ControlRef MacControlOf(LControlPane* pane)
{
    auto* imp = dynamic_cast<LAMControlImp*>(pane->GetControlImp());
    return imp ? imp->GetMacControl() : nullptr;
}

inline const unsigned char* P(const char* text)  // a Pascal string kept until the next call
{
    static unsigned char buffers[8][256];
    static int next = 0;
    unsigned char* b = buffers[next++ % 8];
    size_t n = std::min<size_t>(std::char_traits<char>::length(text), 255);
    b[0] = UInt8(n);
    std::memcpy(b + 1, text, n);
    return b;
}

}  // namespace controltests
