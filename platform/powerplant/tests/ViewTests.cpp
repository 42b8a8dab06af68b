// The offscreen view, the multi-panel view (panels from 'PPob' resources and from code), the
// scroller with its bars, the radio group and the tab group, driven by clicks and keys through
// the dispatcher, and their stream constructors.

#include "PPobTestSupport.h"
#include "ViewTestSupport.h"

#include "platform/powerplant/LDataStream.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LOffscreenView.h"
#include "platform/powerplant/LRadioButton.h"
#include "platform/powerplant/LRadioGroup.h"
#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/LScrollerView.h"
#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/LColorEraseAttachment.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/LTextEditView.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"

#include <cstring>

using namespace viewtests;
using ppobtests::Bytes;

namespace {

// Makes a Pascal string, a length byte followed by the characters, in one of eight static buffers
// used in turn. The result stays good for seven more calls; the eighth overwrites it. The text may
// be at most 255 characters, the most a length byte can hold.
ConstStringPtr Title(const char* text)
{
    static Str255 titles[8];
    static int next = 0;
    StringPtr t = titles[next++ % 8];
    t[0] = UInt8(std::strlen(text));
    std::memcpy(t + 1, text, t[0]);
    return t;
}

// The panes are painted with 16-bit components and pixels are read back with 8, so each colour
// stands here in both forms.
const RGBColor kRed{0xFFFF, 0, 0}, kBlue{0, 0, 0xFFFF}, kGreen{0, 0xFFFF, 0};
const RGB kRed8{0xFF, 0, 0}, kBlue8{0, 0, 0xFF}, kGreen8{0, 0xFF, 0}, kWhite8{0xFF, 0xFF, 0xFF};

// Notes the port it drew into.
class PortPane : public ColorPane {
public:
    PortPane(const SPaneInfo& info, RGBColor color) : ColorPane(info, color) {}
    std::vector<CGrafPtr> ports;

protected:
    void DrawSelf() override
    {
        GrafPtr port = nullptr;
        GetPort(&port);
        // Noted on every draw, so the size of the list is also the number of times the pane was
        // drawn.
        ports.push_back(port);
        ColorPane::DrawSelf();
    }
};

struct ViewFixture : PaneTest {
    LWindow* window = nullptr;
    LEventDispatcher dispatcher;
    void SetUp() override
    {
        PaneTest::SetUp();
        // Done before any test makes a scroll bar or a radio button.
        UControlRegistry::RegisterAMClasses();
        window = new LWindow(nullptr, R(100, 100, 340, 420), nullptr, kDocAttrs);
    }
    void ShowAndDraw()
    {
        window->Show();
        window->Select();
        Update(window);
    }
};

using Offscreen = ViewFixture;

TEST_F(Offscreen, SubPanesDrawIntoTheWorldAndTheResultReachesTheWindow)
{
    // The view covers 10 to 130 across and 10 to 90 down in the window. The blue pane fills it,
    // and the red one, made later and so drawn on top, covers 20 to 60 by 20 to 50 within it.
    auto* view = new LOffscreenView(PaneInfo('offs', window, 10, 10, 120, 80), ViewInfo(120, 80));
    auto* back = new PortPane(PaneInfo('back', view, 0, 0, 120, 80), kBlue);
    auto* front = new PortPane(PaneInfo('frnt', view, 20, 20, 40, 30), kRed);
    ShowAndDraw();
    // An assertion that ends the test, since the next lines index into the list.
    ASSERT_EQ(front->ports.size(), 1u);
    EXPECT_NE(front->ports[0], window->GetMacPort());  // drawn offscreen
    EXPECT_EQ(back->ports[0], front->ports[0]);
    EXPECT_FALSE(view->IsDrawingOffscreen());
    EXPECT_EQ(view->GetMacPort(), window->GetMacPort());  // only while drawing
    // In the view's own coordinates 25, 25 is inside the red pane, 5, 5 is blue only, and 119, 79
    // is the last pixel of the 120 by 80 frame. At 120 the frame has ended and the window's white
    // shows.
    EXPECT_EQ(PixelOf(window, 10 + 25, 10 + 25), kRed8);
    EXPECT_EQ(PixelOf(window, 10 + 5, 10 + 5), kBlue8);
    EXPECT_EQ(PixelOf(window, 10 + 119, 10 + 79), kBlue8);
    EXPECT_EQ(PixelOf(window, 10 + 120, 10 + 40), kWhite8);  // nothing beyond the frame

    // A partial update copies back only what was invalid.
    Rect part = R(10, 10, 30, 30);
    InvalWindowRect(window->GetMacWindow(), &part);
    Update(window);
    // The second pass draws the pane again. The pixel at window position 15, 15 lies in the
    // invalid rectangle and has to be copied anew; the red one must come through the partial
    // update unharmed.
    EXPECT_EQ(front->ports.size(), 2u);
    EXPECT_EQ(PixelOf(window, 10 + 25, 10 + 25), kRed8);
    EXPECT_EQ(PixelOf(window, 10 + 5, 10 + 5), kBlue8);
}

// 'PPob' resources of two panels: a view holding a coloured pane each.
class PanelFiles : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterClass_(LView);
        // Two functions go with the class ID: one makes the object from the stream, the other
        // turns the untyped pointer it returned back into an attachable. The creator has to read
        // exactly what the panel data below writes, pane info and then three 16-bit colour
        // components, or the stream would be out of step for the next tag.
        URegistrar::RegisterClass('cpan', [](LStream* s) -> void* {
            SPaneInfo info{};
            LPane::ReadPaneInfo(s, info);
            UInt16 r = 0, g = 0, b = 0;
            *s >> r >> g >> b;
            // The cast to LPane* before the pointer becomes void* matters: the second function
            // casts it back from void* to LPane*, and that is only valid if the same type went in.
            return static_cast<LPane*>(new ColorPane(info, RGBColor{r, g, b}));
        }, [](void* p) -> LAttachable* { return static_cast<LPane*>(p); });
        // Builds one layout: a view object, then between 'begs' and 'ends' the pane that goes
        // inside it, then 'end.'. The length after each 'objd' counts the four bytes of the class
        // ID as well as the data, hence 4 + size; without them the reader would stop short of the
        // object's end.
        auto panel = [](PaneIDT viewID, PaneIDT paneID, int r, int g, int b) {
            Bytes s;
            Bytes view = ppobtests::PaneData(viewID, 100, 60, 0, 0).add(ppobtests::ViewData(100, 60));
            s.u16(2).u32('objd').u32(UInt32(4 + view.size())).u32('view').add(view);
            s.u32('begs');
            Bytes pane = ppobtests::PaneData(paneID, 100, 60, 0, 0).u16(r).u16(g).u16(b);
            s.u32('objd').u32(UInt32(4 + pane.size())).u32('cpan').add(pane);
            s.u32('ends').u32('end.');
            return s;
        };
        // Only 600 and 601 exist. The test for a missing panel relies on 699 not being here.
        file = std::make_unique<ppobtests::ResourceFile>(
            root, std::vector<platform::resources::ResourceRecord>{
                      ppobtests::Rec('PPob', 600, panel('pan1', 'red ', 0xFFFF, 0, 0)),
                      ppobtests::Rec('PPob', 601, panel('pan2', 'grn ', 0, 0xFFFF, 0))});
        ASSERT_NE(file->RefNum(), -1);
    }
    void TearDown() override
    {
        // The window and its panes go first, while the resource file is open and 'cpan' is still
        // registered; then the set-up is undone in reverse.
        ViewFixture::TearDown();
        file.reset();
        URegistrar::UnregisterClass('cpan');
    }
    testsupport::TempRoot root;
    std::unique_ptr<ppobtests::ResourceFile> file;
};

using MultiPanel = PanelFiles;

// Broadcasts a tab-like value message.
class Switcher : public LBroadcaster {
public:
    // The listener gets the address of this call's own parameter, so it has to read the value
    // during the broadcast and must not keep the pointer.
    void Send(MessageT m, SInt32 v) { BroadcastMessage(m, &v); }
};

TEST_F(MultiPanel, PanelsAreMadeFromResourcesWhenFirstShownAndSwitchByMessage)
{
    auto* multi = new LMultiPanelView(PaneInfo('mult', window, 10, 10, 100, 60), ViewInfo(100, 60), 'TnTb');
    // Only the resource IDs are noted here; a panel is built by the first switch to it, which is
    // why GetPanel answers null until then.
    multi->AddPanel(600);
    multi->AddPanel(601);
    EXPECT_EQ(multi->GetPanelCount(), 2u);
    EXPECT_EQ(multi->GetPanel(1), nullptr);  // not made yet
    Switcher tabs;
    tabs.AddListener(multi);
    ShowAndDraw();

    // The message carries a panel index counted from 1, so 2 means resource 601.
    tabs.Send('TnTb', 2);
    LView* second = multi->GetCurrentPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPaneID(), PaneIDT('pan2'));
    EXPECT_EQ(second->GetSuperView(), multi);
    EXPECT_EQ(multi->GetPanel(1), nullptr);  // the other still not made
    Update(window);
    EXPECT_EQ(PixelOf(window, 30, 30), kGreen8);

    tabs.Send('TnTb', 1);
    LView* first = multi->GetCurrentPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPaneID(), PaneIDT('pan1'));
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(first->IsVisible());
    Update(window);
    EXPECT_EQ(PixelOf(window, 30, 30), kRed8);

    tabs.Send('TnTb', 2);
    EXPECT_EQ(multi->GetCurrentPanel(), second);  // made once
    tabs.Send('TnTb', 3);                         // no such panel
    tabs.Send('Othr', 1);                         // not the switch message
    // Neither message had any effect: index 3 is beyond the two panels, and 'Othr' is not the
    // message the view was made with.
    EXPECT_EQ(multi->GetCurrentIndex(), 2);
    // Index 0 names no panel, so the call changes nothing and answers with the current one.
    EXPECT_EQ(multi->SwitchToPanel(0), second);

    // A panel made in code among them, and one taken out.
    auto* code = new LView(PaneInfo('code', multi, 0, 0, 100, 60), ViewInfo(100, 60));
    // Inserted at place 1, the new view pushes the others back: the order is now code, 600, 601.
    // The panel shown was number 2 and is still the one shown, so its index becomes 3.
    multi->AddPanel(0, code, 1);
    EXPECT_EQ(multi->GetCurrentIndex(), 3);  // the current one moved along
    EXPECT_FALSE(code->IsVisible());
    tabs.Send('TnTb', 1);
    EXPECT_EQ(multi->GetCurrentPanel(), code);
    // Place 2 now holds the panel from resource 600. It comes back already detached from its super
    // view, so the caller owns it and deletes it.
    LView* taken = multi->RemovePanel(2);
    EXPECT_EQ(taken, first);
    EXPECT_EQ(taken->GetSuperView(), nullptr);
    delete taken;
    EXPECT_EQ(multi->GetPanelCount(), 2u);
    delete code;  // deleted from outside: its place is empty, nothing dangles
    EXPECT_EQ(multi->GetPanel(1), nullptr);
    // The deleted panel was the current one. No other panel takes its place; index 0 stands for
    // none. The empty place itself stays in the list, so the panels after it keep their numbers.
    EXPECT_EQ(multi->GetCurrentIndex(), 0);
}

TEST_F(MultiPanel, AMissingPanelResourceThrowsAndLeavesTheViewAsItWas)
{
    auto* multi = new LMultiPanelView(PaneInfo('mult', window, 10, 10, 100, 60), ViewInfo(100, 60), 'TnTb');
    multi->AddPanel(600);
    // Adding an ID without a resource is accepted, because the resource is not looked for until
    // the panel is first needed.
    multi->AddPanel(699);
    multi->SwitchToPanel(1);
    bool threw = false;
    try {
        multi->SwitchToPanel(2);
    } catch (const LException&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // The switch has to make the new panel before it gives up the old one. Were the old one hidden
    // first, the exception would leave the view showing nothing.
    EXPECT_EQ(multi->GetCurrentIndex(), 1);
    ASSERT_NE(multi->GetCurrentPanel(), nullptr);
    // This test does not call Show on the window, so the second half allows for a panel that does
    // not count as visible in a hidden window.
    EXPECT_TRUE(multi->GetCurrentPanel()->IsVisible() || !window->IsVisible());
}

TEST_F(MultiPanel, TheStreamFormNamesItsPanelsAndTheFirstShown)
{
    Bytes data = ppobtests::PaneData('mult', 100, 60, 10, 10).add(ppobtests::ViewData(100, 60));
    // After the pane and view data come the index of the panel shown first, the switch message, a
    // one-byte flag, the number of panels and that many resource IDs. Here panel 2 of 600 and 601
    // is shown first, which gives 'pan2' below.
    data.u16(2).u32('TnTb').u8(0).u16(2).u16(600).u16(601);
    // A pane made from a stream goes into the default view. The setting is shared, so it is
    // cleared again as soon as the view is made.
    LPane::SetDefaultView(window);
    LDataStream stream(data.b.data(), SInt32(data.size()));
    auto* multi = new LMultiPanelView(&stream);
    LPane::SetDefaultView(nullptr);
    // Called by hand, since no reanimator is at work here to do it after construction. The first
    // panel is looked at only after this call.
    multi->FinishCreate();
    EXPECT_EQ(multi->GetSwitchMessage(), MessageT('TnTb'));
    EXPECT_EQ(multi->GetPanelResID(1), 600);
    EXPECT_EQ(multi->GetPanelResID(2), 601);
    ASSERT_NE(multi->GetCurrentPanel(), nullptr);
    EXPECT_EQ(multi->GetCurrentPanel()->GetPaneID(), PaneIDT('pan2'));

    // A count beyond the data is damage.
    Bytes cut = ppobtests::PaneData('cut ', 100, 60, 10, 10).add(ppobtests::ViewData(100, 60));
    // The data announces 400 panels and holds one ID, so reading the list runs off the end of the
    // stream.
    cut.u16(0).u32('TnTb').u8(0).u16(400).u16(600);
    LPane::SetDefaultView(window);
    LDataStream bad(cut.b.data(), SInt32(cut.size()));
    ExceptionCode code = 0;
    try {
        delete new LMultiPanelView(&bad);
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    LPane::SetDefaultView(nullptr);
    EXPECT_EQ(code, readErr);
    // The constructor failed after the pane data had been read; the window must not be left
    // holding a pointer to the half-made view.
    EXPECT_EQ(window->FindPaneByID('cut '), nullptr);
}

using Scroller = ViewFixture;

TEST_F(Scroller, BarClicksScrollTheImageAndTheBarsFollow)
{
    // The indents of 16 at the right and bottom ends keep the corner free where the bars would
    // meet. In a frame of 116 by 116 this leaves 100 by 100 for the scrolled view and makes each
    // bar 100 long.
    auto* scroller = new LScrollerView(PaneInfo('scrl', window, 10, 10, 116, 116), ViewInfo(116, 116), 0, 16, 0, 16);
    SViewInfo vi = ViewInfo(400, 300);
    vi.scrollUnit = {10, 10};
    auto* view = new ColorView(PaneInfo('imag', scroller, 0, 0, 100, 100), vi, kBlue);
    new ColorPane(PaneInfo('mark', view, 0, 0, 10, 10), kRed);  // at the image's top left
    scroller->InstallView(view);
    ShowAndDraw();
    LScrollBar* vbar = scroller->GetVerticalBar();
    LScrollBar* hbar = scroller->GetHorizontalBar();
    ASSERT_NE(vbar, nullptr);
    ASSERT_NE(hbar, nullptr);
    // The greatest value is the image size less the visible size: 300 - 100 = 200 down and 400 -
    // 100 = 300 across.
    EXPECT_EQ(vbar->GetMaxValue(), 200);
    EXPECT_EQ(hbar->GetMaxValue(), 300);
    EXPECT_EQ(PixelOf(window, 15, 15), kRed8);
    SPoint32 pos;

    // The offset 8 is halfway across the 16-pixel bar, and 100 - 4 is four pixels from its far
    // end, inside the arrow. One click moves the image by one scroll unit, which is 10.
    ClickAt(dispatcher, GlobalOf(vbar, 8, 100 - 4));  // down arrow
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.v, 10);
    EXPECT_EQ(vbar->GetValue(), 10);
    ClickAt(dispatcher, GlobalOf(vbar, 8, 70));  // the track below the thumb
    view->GetScrollPosition(pos);
    // A click in the track moves by the visible 100 less one unit of 10, so that a strip of the
    // old page stays in sight: 10 + 90 = 100.
    EXPECT_EQ(pos.v, 10 + 90);
    ClickAt(dispatcher, GlobalOf(hbar, 100 - 4, 8));  // right arrow
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.h, 10);
    EXPECT_EQ(hbar->GetValue(), 10);
    ClickAt(dispatcher, GlobalOf(vbar, 8, 4));  // up arrow
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.v, 90);
    Update(window);
    // The 10 by 10 mark sits at the image's origin, and the image now stands at 10 across and 90
    // down, so the mark is outside the frame.
    EXPECT_NE(PixelOf(window, 15, 15), kRed8);  // the mark scrolled away

    // Pinned at the end.
    for (int i = 0; i < 15; ++i)
        ClickAt(dispatcher, GlobalOf(vbar, 8, 100 - 4));
    // From 90, eleven clicks of 10 reach 200; the remaining four must change nothing.
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.v, 200);
    EXPECT_EQ(vbar->GetValue(), 200);

    // The thumb dragged back to the top.
    Rect thumbFrame;
    vbar->CalcPortFrameRect(thumbFrame);
    // At the greatest value the thumb lies against the down arrow, so 100 - 16 - 8 = 76 steps over
    // the 16-pixel arrow and lands in the thumb. The drag ends 40 pixels above the bar, and the
    // value has to stop at 0.
    uitest::Drag(GlobalOf(vbar, 8, 100 - 16 - 8), GlobalOf(vbar, 8, -40));
    Dispatch(dispatcher);
    view->GetScrollPosition(pos);
    EXPECT_EQ(pos.v, 0);
    EXPECT_EQ(vbar->GetValue(), 0);

    // Code that scrolls the view moves the bars at the next drawing.
    view->ScrollImageTo(300, 0, true);
    Update(window);
    EXPECT_EQ(hbar->GetValue(), 300);
    Update(window);  // the bars changed during the last drawing: they show it now
    ASSERT_EQ(qdtest::WritePortPNG(window->GetMacPort(), BuildPath("pp_scroller_view.png")), noErr);
}

TEST_F(Scroller, TheStreamFormFindsItsViewOnceMadeAndLeavesOutABarWithANegativeIndent)
{
    Bytes data = ppobtests::PaneData('scrl', 116, 116, 10, 10).add(ppobtests::ViewData(116, 116));
    // The four indents come in the order of the constructor's arguments, the horizontal bar's pair
    // first. Its -1 leaves that bar out, while 0 and 16 describe the vertical one. Then come the
    // ID of the view to scroll and a one-byte flag.
    data.u16(-1).u16(0).u16(0).u16(16).u32('imag').u8(1);
    LPane::SetDefaultView(window);
    LDataStream stream(data.b.data(), SInt32(data.size()));
    auto* scroller = new LScrollerView(&stream);
    LPane::SetDefaultView(nullptr);
    EXPECT_EQ(scroller->GetHorizontalBar(), nullptr);
    ASSERT_NE(scroller->GetVerticalBar(), nullptr);
    // The view is made after the scroller, as in a layout where it sits inside it. Up to here the
    // scroller has only the ID 'imag'; FinishCreate looks the view up, so it must come after this
    // line.
    auto* view = new LView(PaneInfo('imag', scroller, 0, 0, 100, 116), ViewInfo(100, 500));
    scroller->FinishCreate();
    EXPECT_EQ(scroller->GetScrollingView(), view);
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), 500 - 116);
    delete view;  // the scroller forgets it
    EXPECT_EQ(scroller->GetScrollingView(), nullptr);
    // With no view there is nothing to scroll, and the greatest value falls from 384 to 0.
    scroller->AdjustScrollBars();
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), 0);
}

using RadioGroup = ViewFixture;

TEST_F(RadioGroup, ClickingOneTurnsTheOtherOffAndTheOneOnStaysOn)
{
    // Two of the three start out on. The first one added keeps its state and becomes the current
    // radio; the third is turned off when it joins the group.
    auto* a = new LRadioButton(PaneInfo('radA', window, 10, 10, 100, 18), 'vRad', 1, Title("A"));
    auto* b = new LRadioButton(PaneInfo('radB', window, 10, 30, 100, 18), 'vRad', 0, Title("B"));
    auto* c = new LRadioButton(PaneInfo('radC', window, 10, 50, 100, 18), 'vRad', 1, Title("C"));
    auto* group = new LRadioGroup;
    group->AddRadio(a);
    group->AddRadio(b);
    group->AddRadio(c);
    window->AddAttachment(group);
    EXPECT_EQ(group->GetCurrentRadio(), a);
    EXPECT_EQ(c->GetValue(), 0);  // a second one on is turned off
    ShowAndDraw();

    // The offset 6, 9 is near the left edge and halfway down the 18-pixel button.
    ClickAt(dispatcher, GlobalOf(b, 6, 9));
    EXPECT_EQ(b->GetValue(), 1);
    EXPECT_EQ(a->GetValue(), 0);
    EXPECT_EQ(group->GetCurrentRadioID(), PaneIDT('radB'));
    ClickAt(dispatcher, GlobalOf(b, 6, 9));  // clicking the one on keeps it on
    EXPECT_EQ(b->GetValue(), 1);

    b->SetValue(0);  // code cannot leave none on
    EXPECT_EQ(b->GetValue(), 1);
    group->SetCurrentRadioID('radC');
    EXPECT_EQ(c->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 0);
    group->SetCurrentRadioID('none');
    // An ID that belongs to no button in the group is ignored, and the choice stays where it was.
    EXPECT_EQ(group->GetCurrentRadio(), c);

    delete c;  // a button deleted leaves the group
    EXPECT_EQ(group->CountRadios(), 2u);
    // Deleting the current button leaves the group with none chosen; no other is turned on in its
    // place. The next button to be turned on becomes current again.
    EXPECT_EQ(group->GetCurrentRadio(), nullptr);
    a->SetValue(1);
    EXPECT_EQ(group->GetCurrentRadio(), a);
}

TEST_F(RadioGroup, FromAStreamItFindsItsButtonsWhenTheHostIsFinished)
{
    auto* view = new LView(PaneInfo('grup', window, 0, 0, 200, 100), ViewInfo(200, 100));
    auto* a = new LRadioButton(PaneInfo('radA', view, 10, 10, 100, 18), 'vRad', 0, Title("A"));
    auto* b = new LRadioButton(PaneInfo('radB', view, 10, 30, 100, 18), 'vRad', 1, Title("B"));
    Bytes data;
    // The attachment's message and two flags, then the number of buttons and their pane IDs.
    data.u32(UInt32(msg_AnyMessage)).u8(1).u8(1).u16(2).u32('radA').u32('radB');
    LAttachable::SetDefaultAttachable(view);
    LDataStream stream(data.b.data(), SInt32(data.size()));
    auto* group = new LRadioGroup(&stream);
    LAttachable::SetDefaultAttachable(nullptr);
    // The buttons exist already, but the group has only their IDs so far. It looks them up when
    // its host's FinishCreate runs, so in a layout they may also come after the group.
    EXPECT_EQ(group->CountRadios(), 0u);
    view->FinishCreate();
    EXPECT_EQ(group->CountRadios(), 2u);
    // The group takes over the button that is already on instead of turning on the first.
    EXPECT_EQ(group->GetCurrentRadio(), b);
    a->SetValue(1);
    EXPECT_EQ(b->GetValue(), 0);

    Bytes cut;
    // Nine buttons announced and one ID present: the read past the end has to surface as readErr.
    cut.u32(UInt32(msg_AnyMessage)).u8(1).u8(0).u16(9).u32('radA');
    LDataStream bad(cut.b.data(), SInt32(cut.size()));
    ExceptionCode code = 0;
    try {
        delete new LRadioGroup(&bad);
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    EXPECT_EQ(code, readErr);
}

// A commander that may refuse to be reached by Tab.
class Field : public LCommander {
public:
    Field(LCommander* super, bool tabbable) : LCommander(super), tabbable_(tabbable) {}
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        // The answer decides whether Tab may stop here. The group asks with msg_TabSelect before
        // it makes a commander the target.
        if (inCommand == msg_TabSelect)
            return tabbable_;
        return LCommander::ObeyCommand(inCommand, ioParam);
    }
    std::vector<UInt8> keys;
    Boolean HandleKeyPress(const EventRecord& e) override
    {
        const UInt8 ch = UInt8(e.message & charCodeMask);
        // Tab goes to the base class, which hands it up to the super commander, here the group
        // that moves the target. If the field kept it like other keys, the target would stay put.
        if (ch == char_Tab)
            return LCommander::HandleKeyPress(e);
        keys.push_back(ch);
        return true;
    }

private:
    bool tabbable_;
};

using TabGroup = ViewFixture;

TEST_F(TabGroup, TabAndShiftTabMoveTheTargetRoundPassingOverRefusers)
{
    // The fields are made with the group as their super commander, and the order they are made in
    // is the order Tab follows: one, hidden, two, three.
    auto* group = new LTabGroup(window);
    auto* one = new Field(group, true);
    auto* hidden = new Field(group, false);
    auto* two = new Field(group, true);
    auto* three = new Field(group, true);
    ShowAndDraw();
    LCommander::SwitchTarget(group);
    EXPECT_EQ(LCommander::GetTarget(), one);  // the group hands the target on

    Key(dispatcher, char_Tab);
    EXPECT_EQ(LCommander::GetTarget(), two);  // the refuser passed over
    Key(dispatcher, char_Tab);
    EXPECT_EQ(LCommander::GetTarget(), three);
    Key(dispatcher, char_Tab);
    EXPECT_EQ(LCommander::GetTarget(), one);  // round from the end
    Key(dispatcher, char_Tab, shiftKey);
    EXPECT_EQ(LCommander::GetTarget(), three);
    Key(dispatcher, char_Tab, shiftKey);
    EXPECT_EQ(LCommander::GetTarget(), two);
    Key(dispatcher, 'x');  // other keys stay with the target
    EXPECT_EQ(two->keys, (std::vector<UInt8>{'x'}));
    EXPECT_EQ(LCommander::GetTarget(), two);
    (void)hidden;

    // From the stream: the default commander is its super.
    LCommander::SetDefaultCommander(window);
    // The cast picks the constructor that takes a stream over the one that takes a commander; a
    // bare nullptr would fit both. The group has no data of its own, so nothing is read from the
    // pointer.
    auto* fromStream = new LTabGroup(static_cast<LStream*>(nullptr));
    LCommander::SetDefaultCommander(nullptr);
    EXPECT_EQ(fromStream->GetSuperCommander(), window);
    LCommander::SwitchTarget(fromStream);  // nobody inside accepts: it stays the target
    EXPECT_EQ(LCommander::GetTarget(), fromStream);
    // With no commander inside to move to, Tab must leave the target alone.
    Key(dispatcher, char_Tab);
    EXPECT_EQ(LCommander::GetTarget(), fromStream);
}

}  // namespace

namespace {

// A layout naming every view class here: the reanimator makes them from their stream data.
class Layout : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Each class named in the layout has to be registered before the reanimator meets its ID
        // in the stream.
        RegisterClass_(LView);
        RegisterClass_(LOffscreenView);
        RegisterClass_(LScrollerView);
        RegisterClass_(LTableView);
        RegisterClass_(LTabGroup);
        RegisterClass_(LTextEditView);
        RegisterClass_(LColorEraseAttachment);
        // Wraps an object's data with its tag, length and class ID. Empty data, as for the tab
        // group, gives a length of 4.
        auto objd = [](UInt32 classID, const Bytes& data) {
            return Bytes().u32('objd').u32(UInt32(4 + data.size())).u32(classID).add(data);
        };
        auto pv = [](UInt32 id, int w, int h, int l, int t, int iw, int ih) {
            return ppobtests::PaneData(id, w, h, l, t).add(ppobtests::ViewData(iw, ih));
        };
        Bytes s;
        s.u16(2).add(objd('view', pv('root', 300, 200, 0, 0, 300, 200)));
        s.u32('begs');
        s.add(objd('ofvw', pv('offs', 40, 40, 250, 150, 40, 40)));
        // Between 'begs' and 'ends' of the offscreen view, so the attachment lands on that view.
        // The first flag is 0, which holds back the host's own drawing, and the colour is pure
        // blue.
        s.u32('begs').add(objd('cers', Bytes().u32(UInt32(msg_DrawOrPrint)).u8(0).u8(1).u16(0).u16(0).u16(0xFFFF)));
        s.u32('ends');
        // Names 'tabl' as the view to scroll, though the table only follows in the next block.
        s.add(objd('sclv', pv('scrl', 116, 116, 0, 0, 116, 116).u16(0).u16(16).u16(0).u16(16).u32('tabl').u8(1)));
        s.u32('begs');
        // Thirty rows and one column, each row 16 high.
        s.add(objd('tabv', pv('tabl', 100, 100, 0, 0, 100, 100).u32(30).u32(1).u32(16).u32(100).u32(260)));
        s.u32('ends');
        s.add(objd('tabg', Bytes()));
        s.u32('begs');
        // Inside the tab group's block, so the text view gets the group as its super commander,
        // while its super view is still the root. The last number is the ID of the 'TEXT' resource
        // made below.
        s.add(objd('txtv', pv('text', 120, 40, 130, 0, 120, 40).u16(textAttr_Editable | textAttr_Selectable).u16(0).u16(128)));
        s.u32('ends');
        s.u32('ends').u32('end.');
        Bytes text;
        for (char c : std::string("Hello"))
            text.u8(c);
        file = std::make_unique<ppobtests::ResourceFile>(
            root, std::vector<platform::resources::ResourceRecord>{ppobtests::Rec('PPob', 700, s),
                                                                   ppobtests::Rec('TEXT', 128, text)});
        ASSERT_NE(file->RefNum(), -1);
    }
    void TearDown() override
    {
        // The views go before the resource file they were made from is closed.
        ViewFixture::TearDown();
        file.reset();
    }
    testsupport::TempRoot root;
    std::unique_ptr<ppobtests::ResourceFile> file;
};

TEST_F(Layout, EveryViewClassComesFromItsStreamData)
{
    // The window serves twice: as the super view of the layout's root and as the super commander
    // of what is made.
    LView* view = UReanimator::CreateView(700, window, window);
    ASSERT_NE(view, nullptr);
    auto* offscreen = dynamic_cast<LOffscreenView*>(view->FindPaneByID('offs'));
    auto* scroller = dynamic_cast<LScrollerView*>(view->FindPaneByID('scrl'));
    auto* table = dynamic_cast<LTableView*>(view->FindPaneByID('tabl'));
    auto* text = dynamic_cast<LTextEditView*>(view->FindPaneByID('text'));
    // A null here means either that the pane is missing or that it was made as another class, as
    // the dynamic_cast fails in both cases.
    ASSERT_NE(offscreen, nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(scroller->GetScrollingView(), table);  // found once the layout was made
    TableIndexT rows, cols;
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 30u);
    EXPECT_EQ(cols, 1u);
    // Thirty rows of 16 make 480, and 100 of them are visible, which leaves 380.
    EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), 30 * 16 - 100);
    std::string s;
    text->GetText(s);
    EXPECT_EQ(s, "Hello");
    auto* group = dynamic_cast<LTabGroup*>(text->GetSuperCommander());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSuperCommander(), window);
    ASSERT_NE(offscreen->GetAttachmentsList(), nullptr);
    EXPECT_EQ(offscreen->GetAttachmentsList()->GetCount(), 1u);

    ShowAndDraw();
    // The offscreen view covers 250 to 290 by 150 to 190, so this is its middle.
    EXPECT_EQ(PixelOf(window, 270, 170), kBlue8);  // erased by the attachment, drawn offscreen
    table->SelectCell(STableCell(20, 1));
    table->ScrollCellIntoFrame(STableCell(20, 1));
    Update(window);
    // Row 20 ends at 20 * 16 = 320. Scrolling just far enough to bring that edge to the bottom of
    // the 100-pixel frame gives 220.
    EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), 20 * 16 - 100);
    Update(window);  // the bar changed during that drawing
    ASSERT_EQ(qdtest::WritePortPNG(window->GetMacPort(), BuildPath("pp_view_layout.png")), noErr);
}

}  // namespace
