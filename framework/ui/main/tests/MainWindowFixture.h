// The scanning window as the source controller opens it: the film controller over the virtual
// scanner (with or without its film adapter), enabled, its interface open, headless. A test
// picture stands in for a preview image: a landscape drawn into the image's own offscreen.
#pragma once

#include "ControllerFixture.h"
#include "framework/engine/CMessageSender.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/core/MacTime.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LListener.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/ui/UITestDriver.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace mainwindowtest {

// A preview image whose offscreen holds a picture: a sky that lightens row by row, a sun, green
// hills and a red-roofed house, so that bands, zooms and crops show on it.
class TestPicture : public CImage {
public:
    TestPicture(SInt16 inWidth, SInt16 inHeight, long inRotation = 0)
        : CImage(Rect{0, 0, inHeight, inWidth}, 100, 8, 3, inRotation, kImageReflective, 0)
    {
        PrepareOffscreen();
        Paint();
    }

    // The offscreen's size (turned for quarter turns).
    Rect Bounds() const
    {
        Rect r{};
        GetImage()->GetBounds(r);
        return r;
    }

private:
    void Paint()
    {
        LGWorld* world = GetImage();
        if (!world || !world->BeginDrawing())
            return;
        const Rect all = Bounds();
        const SInt16 w = SInt16(all.right - all.left), h = SInt16(all.bottom - all.top);
        const SInt16 horizon = SInt16(h * 3 / 5);
        for (SInt16 y = 0; y < horizon; ++y) {
            const RGBColor sky{UInt16(0x4000 + 0x9000 * y / horizon), UInt16(0x7000 + 0x7000 * y / horizon), 0xF000};
            RGBForeColor(&sky);
            MoveTo(0, y);
            LineTo(SInt16(w - 1), y);
        }
        const RGBColor sun{0xFFFF, 0xD800, 0x3000};
        RGBForeColor(&sun);
        Rect disc{SInt16(h / 8), SInt16(w * 2 / 3), SInt16(h / 8 + w / 6), SInt16(w * 2 / 3 + w / 6)};
        PaintOval(&disc);
        for (SInt16 y = horizon; y < h; ++y) {
            const RGBColor grass{0x2800, UInt16(0x9000 - 0x5000 * (y - horizon) / std::max<int>(1, h - horizon)), 0x3000};
            RGBForeColor(&grass);
            MoveTo(0, y);
            LineTo(SInt16(w - 1), y);
        }
        const RGBColor wall{0xF000, 0xE800, 0xD000}, roof{0xB000, 0x2000, 0x1800};
        Rect house{SInt16(horizon - h / 10), SInt16(w / 5), SInt16(horizon + h / 10), SInt16(w / 5 + w / 4)};
        RGBForeColor(&wall);
        PaintRect(&house);
        Rect top{SInt16(house.top - h / 12), SInt16(house.left - 6), house.top, SInt16(house.right + 6)};
        RGBForeColor(&roof);
        PaintRect(&top);
        world->EndDrawing();
    }
};

// Every message a broadcaster sends, with the crop rectangles copied out.
class Heard : public LListener {
public:
    struct Message {
        MessageT message;
        TRect<double> rect;
    };
    std::vector<Message> messages;

    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        Message m{inMessage, TRect<double>()};
        const bool carriesRect = inMessage == kMsgCropChanged || inMessage == kMsgCropChanging ||
                                 inMessage == kMsgDeselected || inMessage == kMsgPointSelected;
        if (carriesRect && ioParam)
            m.rect = *static_cast<const TRect<double>*>(ioParam);
        messages.push_back(m);
    }
    size_t Count(MessageT inMessage) const
    {
        return size_t(std::count_if(messages.begin(), messages.end(),
                                    [&](const Message& m) { return m.message == inMessage; }));
    }
    const Message* Last(MessageT inMessage) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->message == inMessage)
                return &*it;
        return nullptr;
    }
};

inline std::string Str(const TRect<double>& r)
{
    auto n = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    };
    return n(r.left) + "," + n(r.top) + "," + n(r.right) + "," + n(r.bottom);
}

class MainWindowTest : public controllertest::ControllerTest {
protected:
    CLumivastUI* window = nullptr;
    CImageView* view = nullptr;

    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
    // The virtual scanner's motors a thousand times faster, for the tests that scan (set before
    // the window opens).
    void UseFastMotors()
    {
        sim::EngineOptions fast;
        fast.timeScale = 1000;
        m_device->setScanEngine(std::make_unique<sim::DeviceEngine>(fast));
    }
    // The controller set up and enabled, and its window opened.
    void OpenWindow()
    {
        events_test::Reset();
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
        ASSERT_EQ(m_iop->Enable(), noErr);
        ASSERT_TRUE(m_iop->OpenUserInterface());
        window = CLumivastUI::sMainUI;
        ASSERT_NE(window, nullptr);
        view = window->GetPreviewView();
        ASSERT_NE(view, nullptr);
        DeliverStartUpWork();
    }
    // The work the start-up queued (the threshold window's paper-size reset), delivered as the
    // client's first idle turns would.
    static void DeliverStartUpWork()
    {
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            for (int turn = 0; turn < 50 && sender->GetMsgQCount() != 0; ++turn)
                sender->DispatchMessage();
    }
    void TearDown() override
    {
        if (m_iop && CLumivastUI::sMainUI)
            m_iop->CloseUserInterface();
        ControllerTest::TearDown();
    }

    LPane* Pane(PaneIDT id) const { return window->FindPaneByID(id); }

    // A point of the view's image (its local coordinates at the origin) in port and global
    // coordinates.
    Point Port(SInt16 h, SInt16 v) const
    {
        Point p{};
        view->ImageToLocalPoint(SPoint32{h, v}, p);
        view->LocalToPortPoint(p);
        return p;
    }
    Point Global(SInt16 h, SInt16 v) const
    {
        Point p = Port(h, v);
        view->PortToGlobalPoint(p);
        return p;
    }

    // A press at one image point (h, v), the mouse dragged through the others and let go at
    // the last.
    struct HV {
        SInt16 h, v;
    };
    void DragInView(const std::vector<HV>& imagePoints, UInt32 modifiers = 0)
    {
        const HV start = imagePoints.front();
        events_test::SetMouseLocation(Global(start.h, start.v));
        events_test::SetModifiers(modifiers);
        events_test::SetButtonDown(true);
        for (size_t i = 1; i < imagePoints.size(); ++i)
            events_test::PostMouseMoved(Global(imagePoints[i].h, imagePoints[i].v), modifiers);
        const HV end = imagePoints.back();
        events_test::PostMouseUp(Global(end.h, end.v), modifiers);
        SMouseDownEvent down{};
        down.macEvent.what = mouseDown;
        down.macEvent.where = Global(start.h, start.v);
        down.macEvent.modifiers = EventModifiers(modifiers);
        down.macEvent.when = UInt32(TickCount());
        down.wherePort = Port(start.h, start.v);
        down.whereLocal = down.wherePort;
        view->PortToLocalPoint(down.whereLocal);
        view->Click(down);
        events_test::SetButtonDown(false);
        events_test::SetModifiers(0);
    }
    // The local rectangle of image points, left, top, right, bottom.
    Rect LocalRect(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) const
    {
        Point a{}, b{};
        view->ImageToLocalPoint(SPoint32{left, top}, a);
        view->ImageToLocalPoint(SPoint32{right, bottom}, b);
        return Rect{a.v, a.h, b.v, b.h};
    }

    // The cursor the view sets with the pointer at an image point.
    std::vector<UInt8> CursorAt(SInt16 h, SInt16 v, UInt32 modifiers = 0)
    {
        EventRecord e{};
        e.what = nullEvent;
        e.where = Global(h, v);
        e.modifiers = EventModifiers(modifiers);
        view->AdjustMouse(Port(h, v), e, nullptr);
        const qdtest::CursorState state = qdtest::CurrentCursor();
        const auto* bytes = reinterpret_cast<const UInt8*>(&state.custom);
        return std::vector<UInt8>(bytes, bytes + sizeof(Cursor));
    }
    static std::vector<UInt8> CursorResource(SInt16 id)
    {
        CursHandle h = GetCursor(id);
        if (!h || !*h)
            return {};
        const auto* bytes = reinterpret_cast<const UInt8*>(*h);
        return std::vector<UInt8>(bytes, bytes + sizeof(Cursor));
    }

    static std::string OutputPath(const std::string& name) { return std::string(TEST_OUTPUT_DIR) + "/" + name; }
};

}  // namespace mainwindowtest
