// The tone windows on a real desktop (run under xvfb-run): the fixture that drives them with a
// person's mouse and keys through xdotool and runs the application's loop (events to the
// dispatcher, idle time to the idlers, which deliver the deferred messages), and takes
// screenshots of a window as the X server shows it into the build folder.
#pragma once

#include "ToneTestSupport.h"

#include "platform/ui/DisplayBackend.h"
#include "testsupport/Desktop.h"

#include <functional>
#include <string>

namespace tonetests {

inline std::string At(Point inGlobal) { return std::to_string(inGlobal.h) + " " + std::to_string(inGlobal.v); }

class ToneWindowDesktop : public ToneWindowTest {
protected:
    void SetUp() override
    {
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop windows not tested";
        ToneWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (!ui::Display())
            return;
        ToneWindowTest::TearDown();
        ui::Display()->Sync();
    }

    // One pass of the application's loop: an event, or idle time for the idlers and the
    // repeaters (the preview's pointer readout is a repeater).
    void Pass()
    {
        EventRecord e{};
        if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what != nullEvent) {
            dispatcher.DispatchEvent(e);
            return;
        }
        LPeriodical::MakeNullEvent(e);
        LPeriodical::DevoteTimeToIdlers(e);
        LPeriodical::DevoteTimeToRepeaters(e);
    }
    bool PumpUntil(const std::function<bool()>& inDone) { return desktop::PumpUntil(inDone, 15, [this] { Pass(); }); }
    void Pump(double inSeconds)
    {
        desktop::PumpUntil([] { return false; }, inSeconds, [this] { Pass(); });
    }
    // Until the loop has nothing left to deliver: the burst's recomputation is in.
    void Settle()
    {
        Pump(0.3);
        PumpUntil([this] { return sender->GetMsgQCount() == 0; });
        Pump(0.2);
    }
    void Click(Point inGlobal)
    {
        desktop::Xdo("mousemove " + At(inGlobal) + " click 1");
    }
    void DragAlong(Point inFrom, Point inTo, int inSteps)
    {
        desktop::Xdo("mousemove " + At(inFrom) + " mousedown 1");
        for (int step = 1; step <= inSteps; ++step)
            desktop::Xdo("mousemove " + At(Point{SInt16(inFrom.v + (inTo.v - inFrom.v) * step / inSteps),
                                                 SInt16(inFrom.h + (inTo.h - inFrom.h) * step / inSteps)}));
        desktop::Xdo("mouseup 1");
    }
    void ClickArrowByMouse(LWindow* inWindow, PaneIDT inArrows, bool inUp)
    {
        Click(ArrowPoint(inWindow->FindPaneByID(inArrows), inUp));
    }
    void TypeByKeys(LWindow* inWindow, PaneIDT inField, const std::string& inText)
    {
        LPane* field = inWindow->FindPaneByID(inField);
        Click(CenterOf(field));
        // The keys go to the field once the click has made it the target (a loaded machine
        // delivers the click late).
        PumpUntil([field] { return LCommander::GetTarget() == dynamic_cast<LCommander*>(field); });
        Pump(0.1);
        // From the end of the text, wherever the click put the caret.
        desktop::Xdo("key --delay 20 Right Right Right Right Right Right");
        desktop::Xdo("key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        desktop::Xdo("type --delay 30 '" + inText + "'");
        desktop::Xdo("key Return");
    }
    void Shot(LWindow* inWindow, const std::string& inName)
    {
        Pump(0.3);
        ui::Display()->Sync();
        Rect s{};
        GetWindowBounds(inWindow->GetMacWindow(), kWindowStructureRgn, &s);
        desktop::Shell("import -window root -crop " + std::to_string(s.right - s.left + 40) + "x" +
                       std::to_string(s.bottom - s.top + 40) + "+" + std::to_string(s.left - 20) + "+" +
                       std::to_string(s.top - 20) + " +repage " + desktop::BuildPath(inName));
    }
};

}  // namespace tonetests
