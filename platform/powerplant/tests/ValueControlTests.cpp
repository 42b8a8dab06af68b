// Controls with a range or a menu under scripted clicks and drags: pop-up buttons and their
// menus, sliders, little arrows, scroll bars, progress bars, tabs; and the controls that only
// show (static text, captions, separators, icons) with their text traits.
#include "ControlTestSupport.h"

#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LIconControl.h"
#include "platform/powerplant/LLittleArrows.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LProgressBar.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/LSeparatorLine.h"
#include "platform/powerplant/LSlider.h"
#include "platform/powerplant/LStaticText.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/powerplant/LException.h"

using namespace controltests;

namespace {

using ValueControls = ControlTest;

TEST_F(ValueControls, APopupButtonTakesTheScriptedChoiceAsItsValue)
{
    auto* popup = new LPopupButton(Info('Size', 20, 20, 160, 20), 'Size', kMenuID, P("Size:"));
    Recorder r;
    popup->AddListener(&r);
    // The value is a menu item number counted from 1, and the range is taken from the three items
    // of the menu.
    EXPECT_EQ(popup->GetValue(), 1);
    EXPECT_EQ(popup->GetMinValue(), 1);
    EXPECT_EQ(popup->GetMaxValue(), 3);
    EXPECT_TRUE(popup->OwnsMenu());  // read from its 'MENU'

    // The choice is queued before the click because the menu is tracked while the click is being
    // handled, and the answer must be waiting by then.
    uitest::QueueMenuChoice(kMenuID, 3);
    ClickAt(CenterOf(popup));
    EXPECT_EQ(popup->GetValue(), 3);
    // One change gives one message, and the message carries the new value.
    ASSERT_EQ(r.Of('Size').size(), 1u);
    EXPECT_EQ(r.Of('Size')[0].value, 3);
    uitest::QueueMenuChoice(kMenuID, 3);  // the same item again: no change to tell
    ClickAt(CenterOf(popup));
    uitest::QueueMenuDismissal();
    ClickAt(CenterOf(popup));
    EXPECT_EQ(r.Of('Size').size(), 1u);
    uitest::QueueMenuChoiceByText(kMenuID, "Two");
    ClickAt(CenterOf(popup));
    EXPECT_EQ(popup->GetCurrentMenuItem(), 2);

    // Items appended: the range follows once SetMenuMinMax is called.
    EXPECT_EQ(popup->AppendMenu(P("Four;(x")), 4);  // taken literally
    Str255 text;
    popup->GetMenuItemText(4, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Four;(x");
    EXPECT_EQ(popup->GetMaxValue(), 3);
    // Updates both the button's own maximum and that of the Mac control, which the next two checks
    // compare with 4.
    popup->SetMenuMinMax();
    EXPECT_EQ(popup->GetMaxValue(), 4);
    EXPECT_EQ(GetControl32BitMaximum(MacControlOf(popup)), 4);
    popup->DeleteAllMenuItems();
    popup->SetMenuMinMax();
    EXPECT_EQ(popup->GetMaxValue(), 0);

    // Clicking a disabled popup shows no menu.
    popup->SetMenuID(kMenuID);
    popup->Disable();
    // Clears the record of menus shown by the earlier clicks, so an empty list speaks for the next
    // click alone.
    uitest::ResetMenus();
    ClickAt(CenterOf(popup));
    EXPECT_TRUE(uitest::MenusShown().empty());
}

TEST_F(ValueControls, APopupButtonGivenAnotherMenuShowsTheValueItKeeps)
{
    auto* popup = new LPopupButton(Info('Size', 20, 20, 160, 20), 'Size', kMenuID, P("Size:"));
    popup->SetValue(3);
    // The menu is replaced under a button whose value is 3. The button and its Mac control each
    // hold a value, so both are checked for losing it in the exchange.
    popup->SetMenuID(kMenuID);  // a menu of its own again: the old one goes first
    EXPECT_EQ(popup->GetValue(), 3);
    EXPECT_EQ(GetControl32BitValue(MacControlOf(popup)), 3) << "the control shows what the button keeps";
}

TEST_F(ValueControls, APopupMenuSetterShowsAnotherMenuForAWhile)
{
    auto* popup = new LPopupButton(Info('Size', 20, 20, 160, 20), 'Size', kMenuID, P("Size:"), 2);
    ControlRef mac = MacControlOf(popup);
    ASSERT_NE(mac, nullptr);
    MenuRef empty = LMenuController::GetEmptyMenu();
    {
        // The setter works by scope: the empty menu is in place while it lives, and its destructor
        // puts back the button's own menu along with the value 2.
        StPopupMenuSetter setter(mac, empty);
        EXPECT_EQ(GetControlPopupMenuHandle(mac), empty);
    }
    EXPECT_EQ(GetControlPopupMenuHandle(mac), popup->GetMacMenuH());
    EXPECT_EQ(GetControl32BitValue(mac), 2);

    // A menu handed over without ownership is not disposed with the popup.
    MenuRef shared = NewMenu(401, P("Shared"));
    AppendMenuItemText(shared, P("A"));
    // False leaves ownership with the caller. The menu has one item, so the maximum becomes 1.
    popup->SetMacMenuH(shared, false);
    EXPECT_EQ(popup->GetMaxValue(), 1);
    delete popup;
    EXPECT_TRUE(IsValidMenu(shared));
    // The test still owns the shared menu and disposes of it after the popup is gone.
    DisposeMenu(shared);
}

TEST_F(ValueControls, ASliderFollowsItsThumbAndPagesTowardAPressInTheTrack)
{
    // 216 wide: a 200-pixel track for the thumb (16) over 0..100.
    auto* slider = new LSlider(Info('sldr', 20, 60, 216, 20), 'sldr', 0, 0, 100);
    Recorder r;
    slider->AddListener(&r);
    // At value 0 the middle of the thumb is at 8. Moving it 100 pixels along a 200-pixel track
    // gives 50. The four steps are 25 pixels each, so the first is worth 12.5, which rounds to 13.
    DragFromTo(GlobalOf(slider, 8, 10), GlobalOf(slider, 108, 10), 4);
    EXPECT_EQ(slider->GetValue(), 50);
    auto moves = r.Of('sldr');
    ASSERT_EQ(moves.size(), 4u);  // each move that changed it
    EXPECT_EQ(moves[0].value, 13);
    EXPECT_EQ(moves.back().value, 50);
    // The slider is 216 wide, so a drag to 400 goes far past its end and the value stops at the
    // maximum.
    DragFromTo(GlobalOf(slider, 108, 10), GlobalOf(slider, 400, 10), 2);  // pinned at the end
    EXPECT_EQ(slider->GetValue(), 100);

    // The thumb now covers the last 16 pixels, so a press at 20 is well before it. A page is worth
    // 10 here, taking 100 to 90.
    ClickAt(GlobalOf(slider, 20, 10));  // in the track before the thumb: one page down
    EXPECT_EQ(slider->GetValue(), 90);
}

TEST_F(ValueControls, LittleArrowsStepOncePerClickWithinTheRange)
{
    // The last three arguments are the value 99 and the range 50 to 100, one step below the
    // maximum.
    auto* arrows = new LLittleArrows(Info('arSc', 20, 100, 13, 24), 'arSc', 99, 50, 100);
    Recorder r;
    arrows->AddListener(&r);
    ClickAt(GlobalOf(arrows, 6, 4));  // upper half
    EXPECT_EQ(arrows->GetValue(), 100);
    ClickAt(GlobalOf(arrows, 6, 4));  // at the maximum already
    EXPECT_EQ(arrows->GetValue(), 100);
    ClickAt(GlobalOf(arrows, 6, 20));
    ClickAt(GlobalOf(arrows, 6, 20));
    EXPECT_EQ(arrows->GetValue(), 98);
    auto steps = r.Of('arSc');
    // Four clicks give three messages, 100, 99 and 98, because the click at the maximum changes
    // nothing and is not broadcast.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].value, 100);
    EXPECT_EQ(steps[2].value, 98);

    // Held without time passing, an arrow steps once; the repeat waits for its delay.
    MousePath({GlobalOf(arrows, 6, 20), GlobalOf(arrows, 6, 21), GlobalOf(arrows, 6, 20), GlobalOf(arrows, 6, 20)});
    EXPECT_EQ(arrows->GetValue(), 97);

    arrows->Disable();
    ClickAt(GlobalOf(arrows, 6, 20));
    EXPECT_EQ(arrows->GetValue(), 97);
}

TEST_F(ValueControls, AScrollBarAsksItsListenerToScrollAndTellsThumbMoves)
{
    // The 248 pixels hold two 16-pixel arrows and a 16-pixel thumb, which leaves 200 for the
    // track. With a range of 0 to 200, one pixel of thumb travel is one unit of value.
    auto* bar = new LScrollBar(Info('vscr', 500, 20, 16, 248), 'vscr', 10, 0, 200);
    Recorder r;
    // This message carries a pointer to a record, not to a plain value, so the recorder has to be
    // told about it before the first click.
    r.pointerMessages.push_back(msg_ScrollAction);
    bar->AddListener(&r);
    ClickAt(GlobalOf(bar, 8, 240));  // the down arrow
    auto actions = r.Of(msg_ScrollAction);
    ASSERT_EQ(actions.size(), 1u);
    auto* message = static_cast<SScrollMessage*>(actions[0].param);
    (void)message;  // the record lives only while it is broadcast
    // An arrow click merely asks for a scroll. The bar leaves its value alone until a listener
    // changes it, so no value message is sent either.
    EXPECT_EQ(bar->GetValue(), 10);  // nobody scrolled
    EXPECT_TRUE(r.Of('vscr').empty());

    // A listener that scrolls: the action's part and value are the bar's.
    struct Scroller : LListener {
        // These fields keep a copy of the record, which is gone once the broadcast ends. The
        // starting values differ from what the click delivers, so a missed message would show.
        SInt16 part = 0;
        SInt32 value = -1;
        LScrollBar* from = nullptr;
        void ListenToMessage(MessageT m, void* p) override
        {
            // Changing the bar below makes it broadcast its own value message. That one arrives
            // here too with a different kind of parameter, and must not be read as a scroll
            // record.
            if (m != msg_ScrollAction)
                return;
            auto* s = static_cast<SScrollMessage*>(p);
            part = s->hotSpot;
            // Read before the increment, so it is the value at the time of the request: 10,
            // although the bar ends at 9.
            value = s->value;
            from = s->scrollBar;
            // The listener does the scrolling by changing the bar's value, and that change is what
            // sends the 'vscr' message counted below.
            s->scrollBar->IncrementValue(s->hotSpot == kControlDownButtonPart ? 1 : -1);
        }
    } scroller;
    bar->AddListener(&scroller);
    ClickAt(GlobalOf(bar, 8, 4));  // the up arrow
    EXPECT_EQ(scroller.part, kControlUpButtonPart);
    EXPECT_EQ(scroller.value, 10);
    EXPECT_EQ(scroller.from, bar);
    EXPECT_EQ(bar->GetValue(), 9);
    ASSERT_EQ(r.Of('vscr').size(), 1u);

    // The thumb (value 9 of 200 over a 200-pixel track: at 16 + 9) dragged down by 100.
    DragFromTo(GlobalOf(bar, 8, 16 + 9 + 8), GlobalOf(bar, 8, 16 + 109 + 8), 2);
    EXPECT_EQ(bar->GetValue(), 109);
    EXPECT_EQ(r.Of('vscr').back().value, 109);
}

TEST_F(ValueControls, ProgressBarsAndSeparatorsTakeNoClicks)
{
    auto* progress = new LProgressBar(Info('Prog', 20, 140, 200, 16), 30, 0, 100);
    auto* line = new LSeparatorLine(Info('Sepa', 20, 170, 200, 2));
    Recorder r;
    progress->AddListener(&r);
    ClickAt(CenterOf(progress));
    ClickAt(CenterOf(line));
    EXPECT_EQ(progress->GetValue(), 30);
    progress->SetValue(250);  // kept in range
    EXPECT_EQ(progress->GetValue(), 100);
    EXPECT_EQ(GetControl32BitValue(MacControlOf(progress)), 100);
    EXPECT_FALSE(progress->IsIndeterminate());
    progress->SetIndeterminateFlag(true);
    EXPECT_TRUE(progress->IsIndeterminate());
    // The value was 100, so lowering the maximum to 50 has to pull it down as well.
    progress->SetMaxValue(50);
    EXPECT_EQ(progress->GetValue(), 50);
}

TEST_F(ValueControls, TabsComeFromTheirListAndAClickOnAnotherTabBroadcastsOnce)
{
    auto* tabs = new LTabsControl(Info('Tabs', 20, 200, 360, 150), panetests::ViewInfo(360, 150), 'Tabs',
                                  kControlTabLargeNorthProc, 0, kTabListID);
    Recorder r;
    tabs->AddListener(&r);
    EXPECT_EQ(tabs->GetMaxValue(), 3);
    EXPECT_EQ(tabs->GetValue(), 1);
    ControlTabInfoRec info{};
    tabs->GetDataTag(2, kControlTabInfoTag, sizeof info, &info);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "Film");
    // The list gives three tabs, so index 4 is out of range and is reported by an exception, not
    // by an unchanged record.
    EXPECT_THROW(tabs->GetDataTag(4, kControlTabInfoTag, sizeof info, &info), LException);

    // The Mac control belongs to a pane inside the tabs view, so it is fetched from there and not
    // from the view itself.
    ControlRef mac = MacControlOf(tabs->GetControlSubPane());
    ASSERT_NE(mac, nullptr);
    // Stays all zero if the scan finds no second tab; the assertion after the scan tests right for
    // that.
    Rect tab2{};
    {
        // Where the second tab lies, from the Control Manager's own hit testing.
        Rect bounds;
        GetControlBounds(mac, &bounds);
        // Walks along one row, 8 pixels below the top, until the part code is 2, the number of the
        // tab. This avoids guessing tab widths, which depend on the titles.
        for (SInt16 h = bounds.left; h < bounds.right; ++h)
            if (TestControl(mac, Point{SInt16(bounds.top + 8), h}) == 2) {
                tab2 = Rect{SInt16(bounds.top + 8), h, SInt16(bounds.top + 9), SInt16(h + 1)};
                break;
            }
    }
    ASSERT_NE(tab2.right, 0);
    // The scan stopped at the tab's first column, so the click is moved 4 pixels further in, away
    // from the edge.
    Point global{tab2.top, SInt16(tab2.left + 4)};
    tabs->PortToGlobalPoint(global);
    ClickAt(global);
    EXPECT_EQ(tabs->GetValue(), 2);
    ASSERT_EQ(r.Of('Tabs').size(), 1u);
    EXPECT_EQ(r.Of('Tabs')[0].value, 2);
    ClickAt(global);  // the selected tab again
    EXPECT_EQ(r.Of('Tabs').size(), 1u);

    tabs->SetTabTitle(1, P("Basic"));
    tabs->GetDataTag(1, kControlTabInfoTag, sizeof info, &info);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "Basic");
    // Disabling the third tab does not stop SetValue from selecting it in code: the message count
    // still rises to 2.
    tabs->SetTabEnabled(3, false);
    Rect content;
    tabs->CalcContentRect(content);
    EXPECT_GT(content.top, 0);
    tabs->SetValue(3);
    EXPECT_EQ(r.Of('Tabs').size(), 2u);

    // A list that is not there: no tabs, and the value stays 0.
    auto* none = new LTabsControl(Info('None', 400, 200, 100, 80), panetests::ViewInfo(100, 80), 'None',
                                  kControlTabLargeNorthProc, 0, 999);
    EXPECT_EQ(none->GetMaxValue(), 0);
    EXPECT_EQ(none->GetValue(), 0);
    // With no tabs the range is 0 to 0, so a value of 2 is brought back to 0.
    none->SetValue(2);
    EXPECT_EQ(none->GetValue(), 0);
}

TEST_F(ValueControls, TextTraitsComeFromTheirResourceOrTheSystem)
{
    TextTraitsRecord traits;
    EXPECT_TRUE(UTextTraits::LoadTextTraits(kRedTraitsID, traits));
    EXPECT_EQ(traits.size, 10);
    EXPECT_EQ(traits.justification, teFlushRight);
    EXPECT_EQ(traits.color.red, 0xFFFF);
    // False still leaves usable traits: the record is overwritten with the system font at size 12,
    // so nothing of the red traits remains in it.
    EXPECT_FALSE(UTextTraits::LoadTextTraits(999, traits));  // missing: the system traits
    EXPECT_EQ(traits.size, 12);
    EXPECT_EQ(traits.fontNumber, systemFont);

    auto* caption = new LCaption(Info('capt', 20, 360, 200, 16), P("Resolution"), kRedTraitsID);
    auto* label = new LStaticText(Info('stxt', 240, 360, 200, 16), P("Ready"), kRedTraitsID);
    Str255 text;
    label->GetDescriptor(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Ready");
    const char longer[] = "A text longer than what one line takes";
    // The length leaves out the terminating zero of the array, and GetText must report the same
    // count even though the text exceeds one line.
    label->SetText(longer, sizeof longer - 1);
    char back[64]{};
    Size length = 0;
    label->GetText(back, sizeof back, &length);
    EXPECT_EQ(length, Size(sizeof longer - 1));
    window->Refresh();
    // Draws at once what Refresh marked, so the pixels read next are up to date.
    window->UpdatePort();
    // The caption is drawn in red, flush right in its frame.
    int w = 0, h = 0;
    // The pixels come as three bytes each, row after row, so pixel (x, y) starts at (y * w + x) *
    // 3.
    auto rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
    int redLeft = -1, redRight = -1;
    // Covers just the caption's frame. The label beside it uses the same red traits from column
    // 240 on and would spoil the measurement.
    for (int x = 20; x < 220; ++x)
        for (int y = 360; y < 376; ++y) {
            const UInt8* p = &rgb[size_t((y * w + x) * 3)];
            if (p[0] > 200 && p[1] < 80 && p[2] < 80) {
                // Columns are the outer loop and rise, so the first hit is the leftmost red column
                // and the last hit the rightmost.
                redLeft = redLeft < 0 ? x : redLeft;
                redRight = x;
            }
        }
    ASSERT_GE(redLeft, 0);
    // The frame runs from 20 to 220. Ink that starts beyond 100 and reaches at least 205 is set
    // against the right edge.
    EXPECT_GT(redLeft, 100);
    EXPECT_GE(redRight, 205);
    caption->SetDescriptor(P("Scale"));
    caption->GetDescriptor(text);
    // The first byte of a Pascal string is its length, and "Scale" has five letters.
    EXPECT_EQ(text[0], 5);
}

TEST_F(ValueControls, AnIconControlShowsItsContentAndBroadcastsClicks)
{
    auto* icon = new LIconControl(Info('icon', 400, 20, 32, 32), 'icon', kControlIconRefProc, 0);
    Recorder r;
    icon->AddListener(&r);
    ClickAt(CenterOf(icon));
    EXPECT_EQ(r.Of('icon').size(), 1u);
    ControlButtonContentInfo content{kControlContentIconSuiteRes, {0}};
    // The initializer can reach just the first member of the union, so the resource ID is set by
    // name afterwards.
    content.u.resID = 19000;
    icon->SetDataTag(0, kControlIconContentTag, sizeof content, &content);
    // Starts zeroed, so the type and ID checked below must have come back from the control.
    ControlButtonContentInfo back{};
    icon->GetDataTag(0, kControlIconContentTag, sizeof back, &back);
    EXPECT_EQ(back.contentType, kControlContentIconSuiteRes);
    EXPECT_EQ(back.u.resID, 19000);
}

}  // namespace

namespace {

TEST_F(ValueControls, AControlInAScrolledViewIsHitWhereItNowLies)
{
    // The view shows 200 by 100 pixels of a 400 by 300 image, so its content can be scrolled under
    // the frame.
    auto* view = new LView(Info('view', 300, 200, 200, 100), panetests::ViewInfo(400, 300));
    auto* ok = new LPushButton(PaneInfo('OK  ', view, 100, 40, 60, 20), 'okay', P("OK"));
    Recorder r;
    ok->AddListener(&r);
    view->ScrollImageBy(80, 30, true);  // the button now shows at (20, 10) of the view
    Rect frame;
    ok->CalcPortFrameRect(frame);
    // In window coordinates the button lies at the view's origin (300, 200) plus its scrolled
    // place (20, 10).
    EXPECT_EQ(frame.left, 300 + 20);
    EXPECT_EQ(frame.top, 200 + 10);
    Rect mac;
    GetControlBounds(MacControlOf(ok), &mac);
    // The Mac control keeps bounds of its own, which must move with the pane or it would be drawn
    // and hit at the old place.
    EXPECT_EQ(mac.left, frame.left);
    EXPECT_EQ(mac.top, frame.top);
    ClickAt(CenterOf(ok));
    EXPECT_EQ(r.Of('okay').size(), 1u);

    // Scrolled out of sight: a click there is the view's, not the button's.
    view->ScrollImageBy(200, 0, true);
    // The button has moved 200 pixels further left, out of the frame. The point, at 330 across and
    // 220 down, is inside the spot it covered before; Point takes the vertical coordinate first.
    uitest::Click(uitest::GlobalPoint(window->GetMacWindow(), Point{SInt16(200 + 20), SInt16(300 + 30)}));
    DispatchWaiting();
    EXPECT_EQ(r.Of('okay').size(), 1u);
}

TEST_F(ValueControls, TheBestRectOfAStaticTextFitsItsText)
{
    auto* label = new LStaticText(Info('text', 20, 20, 300, 40), P("Resolution"));
    SInt16 width = 0, height = 0, baseline = 0;
    // The three results come back through the arguments. They start at 0, so the checks show that
    // a size was measured and that it is smaller than the 300 by 40 frame.
    label->CalcBestControlRect(width, height, baseline);
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 300);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 40);
}

}  // namespace
