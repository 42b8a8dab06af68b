// The scoped guards: each restores only what it changed, so nested guards leave the outer one
// to restore; attachments come back at the head of their host's list; offscreen drawing reaches
// the window in one copy at the end of the block.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/StOffscreen.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LBroadcaster.h"

using namespace toolkittests;

namespace {

using Guards = ToolkitTest;

TEST_F(Guards, ListenerAndBroadcasterGuardsRestoreOnlyWhatTheyChanged)
{
    Recorder listener;
    {
        StStopListener outer(&listener);
        EXPECT_FALSE(listener.IsListening());
        {
            // The listener is already stopped, so this guard has nothing to undo. If it turned
            // listening on when it ended, the outer block would be cut short.
            StStopListener inner(&listener);
        }
        EXPECT_FALSE(listener.IsListening());  // the inner one changed nothing
    }
    EXPECT_TRUE(listener.IsListening());
    // Now the listener is off before the guard begins, and must still be off after it.
    listener.StopListening();
    {
        StStopListener idle(&listener);
    }
    EXPECT_FALSE(listener.IsListening());
    {
        StStartListener start(&listener);
        EXPECT_TRUE(listener.IsListening());
    }
    EXPECT_FALSE(listener.IsListening());

    LBroadcaster broadcaster;
    {
        StStopBroadcaster stop(&broadcaster);
        EXPECT_FALSE(broadcaster.IsBroadcasting());
        // A null broadcaster is accepted and the guard then does nothing.
        StStopBroadcaster none(static_cast<LBroadcaster*>(nullptr));
    }
    EXPECT_TRUE(broadcaster.IsBroadcasting());
}

TEST_F(Guards, AStoppedBroadcasterByIDSendsNothing)
{
    CLVWindow* window = MakeWindow(700);
    auto* field = dynamic_cast<CLVEditText*>(window->FindPaneByID('Wdth'));
    Recorder heard;
    field->AddListener(&heard);
    {
        StStopBroadcaster quiet(window, 'Wdth');
        // This would normally send msg_ConfirmValue. What is sent during the block is lost and not
        // kept for later, which the count of exactly 1 at the end shows.
        field->Confirm(false);
        // This pane exists but does not broadcast, and the next ID matches no pane; both guards
        // must do nothing.
        StStopBroadcaster notABroadcaster(window, 'Cwid');
        StStopBroadcaster missing(window, 'miss');
    }
    EXPECT_EQ(heard.Count(msg_ConfirmValue), 0u);
    field->Confirm(false);
    EXPECT_EQ(heard.Count(msg_ConfirmValue), 1u);
}

TEST_F(Guards, HideItemShowsOnlyWhatItHid)
{
    CLVWindow* window = MakeWindow(700);
    LPane* ok = window->FindPaneByID('OKbt');
    {
        StHideItem hide(window, 'OKbt');
        EXPECT_FALSE(ok->IsVisible());
    }
    EXPECT_TRUE(ok->IsVisible());
    // Hidden before the guard starts, so the guard must not take the hiding as its own and show
    // the pane at the end.
    ok->Hide();
    {
        StHideItem hide(ok);
    }
    EXPECT_FALSE(ok->IsVisible());  // hidden before: stays hidden
    StHideItem missing(window, 'miss');
}

TEST_F(Guards, ItemClipOutKeepsDrawingOutOfThePaneForTheBlock)
{
    CLVWindow* window = MakeWindow(700);
    LPane* ok = window->FindPaneByID('OKbt');
    Rect frame{};
    ok->CalcPortFrameRect(frame);
    // Focusing sets the port and its clip. The guard changes that clip, so the focus comes first.
    window->FocusDraw();
    {
        StItemClipOut clipOut(window, 'OKbt');
        // GetClip copies into a region the caller supplies, so each one is made and disposed of
        // here.
        RgnHandle clip = NewRgn();
        GetClip(clip);
        const Point inside{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
        EXPECT_FALSE(PtInRgn(inside, clip));
        // A point far from the button is still in the clip, so the guard takes out only the pane
        // and does not close the whole clip.
        EXPECT_TRUE(PtInRgn(Point{5, 5}, clip));
        DisposeRgn(clip);
    }
    RgnHandle clip = NewRgn();
    GetClip(clip);
    EXPECT_TRUE(PtInRgn(Point{SInt16(frame.top + 2), SInt16(frame.left + 2)}, clip));
    DisposeRgn(clip);
}

TEST_F(Guards, AStoppedAttachmentComesBackAtTheHeadOfTheList)
{
    EventSpy first, second;
    // The last argument says that the controller does not own the spy. Both spies are on the stack
    // and must never be deleted by it.
    controller.AddAttachment(&first, nullptr, false);
    controller.AddAttachment(&second, nullptr, false);
    {
        StStopAttachment stop(&controller, &second);
        EXPECT_FALSE(controller.HasAttachment(&second));
    }
    LAttachment* head = nullptr;
    // Positions in a PowerPlant list start at 1. The second spy was added behind the first, so
    // finding it here shows that it returned to the head and not to its old place.
    controller.GetAttachmentsList()->FetchItemAt(1, head);
    EXPECT_EQ(head, &second);
    controller.RemoveAttachment(&second);  // the guard gave it back owned: take it off again
    // Both spies are taken off before they go out of scope; otherwise the controller would keep
    // pointers to dead objects.
    controller.RemoveAttachment(&first);
    StStopAttachment nothing(nullptr, &first);
}

TEST_F(Guards, OffscreenDrawingReachesTheWindowInOneCopy)
{
    CLVWindow* window = MakeWindow(700);
    window->FocusDraw();
    const Rect box = R(120, 10, 150, 60);
    const RGBColor background{0x2222, 0x4444, 0x8888};
    {
        // From here to the end of the block the port is an offscreen one filled with the
        // background colour; the guard's end copies the box to the window and restores the port.
        StOffscreen offscreen(box, 32, nullptr, nullptr, &background);
        ASSERT_NE(offscreen.GetMacGWorld(), nullptr);
        RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        Rect inner = R(130, 20, 140, 30);
        PaintRect(&inner);
        EXPECT_NE(GetQDGlobalsThePort(), window->GetMacPort());  // drawing goes elsewhere meanwhile
    }
    EXPECT_EQ(GetQDGlobalsThePort(), window->GetMacPort());
    // PortPixel takes h first: (25, 135) lies in the red square, while (12, 122) is in the box but
    // outside the square and shows the background, so the whole box was copied.
    EXPECT_EQ(panetests::PortPixel(window, 25, 135), (panetests::RGB{0xFF, 0, 0}));
    EXPECT_EQ(panetests::PortPixel(window, 12, 122), (panetests::RGB{0x22, 0x44, 0x88}));
}

}  // namespace
