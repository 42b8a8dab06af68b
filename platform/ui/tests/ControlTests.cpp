/*
 * Exercises the controls from creation through clicks, keys and data tags to disposal. Input
 * reaches them by two routes: scripted clicks and keys are queued and take effect when the event
 * loop is pumped, or a test sets the button state itself and calls TrackControl directly. In the
 * first route hits come back through a recording handler that appends to a list owned by the test;
 * in the second the returned part code is checked. Windows made with the standard handler
 * attribute turn clicks into hits on their own, while the others leave finding and tracking the
 * control to the test.
 */
#include "UITestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"

#include <cstring>
#include <map>

using namespace uitests;

namespace {

// Hits in the order they arrived, so a test can compare the whole sequence and notice an extra or
// missing one.
struct Hits {
    std::vector<std::pair<ControlRef, ControlPartCode>> list;
};

// Reads the control and the part from the event and appends them to the list passed as user data.
// Returning noErr marks the event as handled.
OSStatus RecordHit(EventHandlerCallRef, EventRef e, void* data)
{
    ControlRef c = nullptr;
    ControlPartCode part = 0;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    static_cast<Hits*>(data)->list.push_back({c, part});
    return noErr;
}

// The handler keeps the bare pointer to the list, so the list must live as long as the control can
// still be hit.
void Watch(ControlRef c, Hits* hits)
{
    static const EventTypeSpec kHit{kEventClassControl, kEventControlHit};
    InstallEventHandler(GetControlEventTarget(c), RecordHit, 1, &kHit, hits, nullptr);
}

using ControlManager = UITest;

TEST_F(ControlManager, ScriptedClicksReachTheRightControlWithItsPart)
{
    // The standard handler does the tracking here: the test never calls TrackControl and sees just
    // the hit events that result.
    WindowRef w = NewDoc(R(100, 100, 400, 500), kWindowStandardHandlerAttribute | kWindowCloseBoxAttribute);
    ShowWindow(w);
    Rect b1 = R(20, 20, 40, 120), b2 = R(60, 20, 78, 200), b3 = R(90, 20, 108, 200), b4 = R(120, 20, 142, 33);
    ControlRef push = NewControl(w, &b1, P("OK"), true, 0, 0, 1, kControlPushButtonProc, 0);
    // This variant flips its own value when clicked. The handler above never sets a value, so the
    // 1 expected later can come from the control alone.
    ControlRef check = NewControl(w, &b2, P("Check"), true, 0, 0, 1, 371, 0);
    ControlRef radio = NewControl(w, &b3, P("Radio"), true, 0, 0, 1, kControlRadioButtonProc, 0);
    ControlRef arrows = NewControl(w, &b4, nullptr, true, 5, 0, 10, kControlLittleArrowsProc, 0);
    Hits hits;
    for (ControlRef c : {push, check, radio, arrows})
        Watch(c, &hits);

    uitest::PumpEvents();
    uitest::Click(uitest::ControlCenter(push));
    uitest::Click(uitest::ControlCenter(check));
    // The arrows span 120 to 142 in window coordinates, with their middle at 131, so 122 falls in
    // the up half and 140 in the down half.
    uitest::Click(uitest::GlobalPoint(w, Point{122, 26}));  // upper half of the arrows
    uitest::Click(uitest::GlobalPoint(w, Point{140, 26}));  // lower half
    uitest::Click(uitest::GlobalPoint(w, Point{250, 350}));  // empty content
    uitest::PumpEvents();

    // Five clicks but four hits, since the click in empty content must reach no control. The radio
    // button is watched without being clicked, so a stray hit on it would break the comparison.
    std::vector<std::pair<ControlRef, ControlPartCode>> expected = {
        {push, kControlButtonPart}, {check, kControlCheckBoxPart},
        {arrows, kControlUpButtonPart}, {arrows, kControlDownButtonPart}};
    EXPECT_EQ(hits.list, expected);
    EXPECT_EQ(GetControlValue(check), 1);  // the auto-toggling variant
    EXPECT_EQ(GetControlValue(radio), 0);

    // Pressed, dragged off and released outside: no hit.
    hits.list.clear();
    Point start = uitest::ControlCenter(push);
    // The button's centre is (30, 70) in the window. The release lands 100 lower and 200 further
    // right, at (130, 270), well clear of the button.
    uitest::Drag(start, Point{SInt16(start.v + 100), SInt16(start.h + 200)});
    uitest::PumpEvents();
    EXPECT_TRUE(hits.list.empty());

    // Disabled controls are not hit; the click falls through to nothing.
    DisableControl(push);
    uitest::Click(uitest::ControlCenter(push));
    uitest::PumpEvents();
    EXPECT_TRUE(hits.list.empty());
}

// Walks the classic route: the window has no standard handler, so the mouse-down comes out of
// WaitNextEvent, and the test itself finds the window, then the control, then tracks it.
TEST_F(ControlManager, ClassicClientsFindAndTrackControls)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400));
    ShowWindow(w);
    Rect b = R(20, 20, 40, 120);
    ControlRef push = NewControl(w, &b, P("Go"), true, 0, 0, 1, kControlPushButtonProc, 0);
    uitest::Click(uitest::ControlCenter(push));
    EventRecord e{};
    bool handled = false;
    // At most 20 passes, none of them waiting, so a lost click fails the test instead of hanging
    // it.
    for (int i = 0; i < 20 && !handled; ++i) {
        if (!WaitNextEvent(mDownMask, &e, 0, nullptr))
            continue;
        WindowRef hit = nullptr;
        ASSERT_EQ(FindWindow(e.where, &hit), inContent);
        ASSERT_EQ(hit, w);
        // GlobalToLocal converts through the current port, so the window's port has to be set
        // first.
        SetPortWindowPort(w);
        Point local = e.where;
        GlobalToLocal(&local);
        ControlRef c = nullptr;
        ControlPartCode part = FindControl(local, w, &c);
        EXPECT_EQ(c, push);
        EXPECT_EQ(part, kControlButtonPart);
        // TrackControl returns the part when the button comes up inside the control, and 0 when it
        // comes up elsewhere.
        EXPECT_EQ(TrackControl(c, local, nullptr), kControlButtonPart);
        handled = true;
    }
    EXPECT_TRUE(handled);
}

TEST_F(ControlManager, KeysGoToTheFocusedEditField)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400), kWindowStandardHandlerAttribute);
    ShowWindow(w);
    Rect b = R(20, 20, 42, 220);
    ControlRef edit = NewControl(w, &b, nullptr, true, 0, 0, 0, kControlEditTextProc, 0);
    uitest::Click(uitest::ControlCenter(edit));
    // The click has put the focus in the field. Typing 1200, deleting the last 0 and adding 5
    // leaves 1205, with the insertion point after the fourth character.
    uitest::Type("1200");
    uitest::PressKey(8, 51);  // backspace
    uitest::Type("5");
    uitest::PumpEvents();
    ControlRef focus = nullptr;
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, edit);
    char text[32]{};
    Size actual = 0;
    ASSERT_EQ(GetControlData(edit, 0, kControlEditTextTextTag, sizeof text, text, &actual), noErr);
    // The string is built from the reported size and does not count on a terminating zero.
    EXPECT_EQ(std::string(text, size_t(actual)), "1205");
    ControlEditTextSelectionRec sel{};
    GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof sel, &sel, &actual);
    EXPECT_EQ(sel.selStart, 4);
    TEHandle te = nullptr;
    GetControlData(edit, 0, kControlEditTextTEHandleTag, sizeof te, &te, &actual);
    ASSERT_NE(te, nullptr);
    // The TextEdit record belongs to the control and is reached through a handle, hence the double
    // dereference; it must agree with the text read by tag.
    EXPECT_EQ((**te).teLength, 4);

    Rect pb = R(60, 20, 80, 120);
    ControlRef push = NewControl(w, &pb, P("OK"), true, 0, 0, 1, kControlPushButtonProc, 0);
    // A push button takes no keyboard focus, and the call has to say so with this error.
    EXPECT_EQ(SetKeyboardFocus(w, push, kControlButtonPart), errControlDoesntSupportFocus);

    // A password field keeps the text and shows bullets: it draws unlike a plain field.
    Rect pr = R(100, 20, 122, 220), plainRect = R(130, 20, 152, 220);
    ControlRef secret = NewControl(w, &pr, nullptr, true, 0, 0, 0, kControlEditTextPasswordProc, 0);
    ControlRef plain = NewControl(w, &plainRect, nullptr, true, 0, 0, 0, kControlEditTextProc, 0);
    for (ControlRef c : {secret, plain})
        SetControlData(c, 0, kControlEditTextTextTag, 4, "abcd");
    GetControlData(secret, 0, kControlEditTextPasswordTag, sizeof text, text, &actual);
    EXPECT_EQ(std::string(text, size_t(actual)), "abcd");
    SetPortWindowPort(w);
    // Collects the red values of one pixel row, from 25 up to 119 across, out of the current port.
    auto row = [](int v) {
        std::vector<UInt16> px;
        for (SInt16 h = 25; h < 120; ++h) {
            RGBColor c{};
            GetCPixel(h, SInt16(v), &c);
            px.push_back(c.red);
        }
        return px;
    };
    // Both rows lie 11 pixels below the top of their field (100 and 130). The fields hold the same
    // text and are equally large, so a difference comes from how the text is drawn.
    EXPECT_NE(row(111), row(141));
}

TEST_F(ControlManager, TabDataTags)
{
    WindowRef w = NewDoc(R(100, 100, 400, 500));
    ShowWindow(w);
    Rect b = R(10, 10, 250, 380);
    ControlRef tabs = NewControl(w, &b, nullptr, true, 0, 0, 0, kControlTabLargeProc, 0);
    ASSERT_NE(tabs, nullptr);
    ControlKind kind{};
    GetControlKind(tabs, &kind);
    EXPECT_EQ(kind.kind, kControlKindTabs);
    // A maximum of 0 must be accepted, leaving a tab control with no tabs.
    SetControlMaximum(tabs, 0);
    EXPECT_EQ(GetControlMaximum(tabs), 0);

    CFStringRef names[] = {CF("General"), CF("Film"), CF("Colour")};
    ControlTabEntry entries[3] = {{nullptr, names[0], true}, {nullptr, names[1], true}, {nullptr, names[2], true}};
    DisposeControl(tabs);
    // The test's references to the names are released straight after this call, so the control
    // cannot lean on them.
    ASSERT_EQ(CreateTabsControl(w, &b, 0, 0, 3, entries, &tabs), noErr);
    for (CFStringRef s : names)
        CFRelease(s);

    ControlTabInfoRec info{};
    info.version = kControlTabInfoVersionZero;
    info.iconSuiteID = 300;
    // Copies eight bytes: the length byte 7 and the seven letters.
    std::memcpy(info.name, "\x07" "Scanner", 8);
    ASSERT_EQ(SetControlData(tabs, 2, kControlTabInfoTag, sizeof info, &info), noErr);
    ControlTabInfoRec back{};
    Size actual = 0;
    ASSERT_EQ(GetControlData(tabs, 2, kControlTabInfoTag, sizeof back, &back, &actual), noErr);
    // Two bytes of version, two of icon id and a 256-byte Pascal string make 260.
    EXPECT_EQ(actual, 260);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.name + 1), back.name[0]), "Scanner");
    EXPECT_EQ(back.iconSuiteID, 300);
    // With three tabs, part 4 is out of range. Reading it is an error, while writing to it reports
    // success and changes nothing.
    EXPECT_EQ(GetControlData(tabs, 4, kControlTabInfoTag, sizeof back, &back, &actual), errInvalidPartCode);
    EXPECT_EQ(SetControlData(tabs, 4, kControlTabInfoTag, sizeof info, &info), noErr);  // nothing happens

    Boolean off = false;
    ASSERT_EQ(SetControlData(tabs, 3, kControlTabEnabledFlagTag, sizeof off, &off), noErr);
    // Starts as true, so the false checked below must have been written by the control.
    Boolean on = true;
    GetControlData(tabs, 3, kControlTabEnabledFlagTag, sizeof on, &on, &actual);
    EXPECT_FALSE(on);
    Rect content{};
    ASSERT_EQ(GetControlData(tabs, 0, kControlTabContentRectTag, sizeof content, &content, &actual), noErr);
    EXPECT_EQ(actual, 8);
    EXPECT_GT(content.top, b.top + 19);
    EXPECT_LT(content.bottom, b.bottom);

    // Clicking the second tab selects it; the disabled third cannot be chosen.
    Rect tab2{};
    RgnHandle rgn = NewRgn();
    // The part number picks the tab, counted from 1, so the region's bounds give a point to click
    // without knowing the tab widths.
    GetControlRegion(tabs, 2, rgn);
    GetRegionBounds(rgn, &tab2);
    SetPortWindowPort(w);
    Point p{SInt16((tab2.top + tab2.bottom) / 2), SInt16((tab2.left + tab2.right) / 2)};
    // TrackControl needs a held button and then a release. Setting the one and queuing the other
    // beforehand lets the call finish by itself.
    events_test::SetButtonDown(true);
    events_test::PostMouseUp(uitest::GlobalPoint(w, p));
    EXPECT_EQ(TrackControl(tabs, p, nullptr), 2);
    EXPECT_EQ(GetControlValue(tabs), 2);
    GetControlRegion(tabs, 3, rgn);
    GetRegionBounds(rgn, &tab2);
    EXPECT_EQ(TestControl(tabs, Point{SInt16((tab2.top + tab2.bottom) / 2), SInt16((tab2.left + tab2.right) / 2)}), 0);
    DisposeRgn(rgn);
    EXPECT_EQ(SetControlData(tabs, 0, 'zzzz', 0, nullptr), errDataNotSupported);
}

TEST_F(ControlManager, PopupAndBevelMenusTakeTheScriptedChoice)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400));
    ShowWindow(w);
    MenuRef menu = NewMenu(5000, P("Resolution"));
    AppendMenuItemText(menu, P("400 dpi"));
    AppendMenuItemText(menu, P("800 dpi"));
    AppendMenuItemText(menu, P("1600 dpi"));
    // The menu goes into the menu list before the control is made, because the control looks it up
    // by its id.
    InsertMenu(menu, kInsertHierarchicalMenu);
    Rect b = R(20, 20, 40, 220);
    // For a pop-up button the minimum passed here is the menu id, 5000. The control then takes its
    // range from the menu: three items give maximum 3, and the value starts at 1.
    ControlRef popup = NewControl(w, &b, P("DPI:"), true, 0, 5000, 0, kControlPopupButtonProc, 0);
    EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
    EXPECT_EQ(GetControlMaximum(popup), 3);
    EXPECT_EQ(GetControlValue(popup), 1);

    // The choice is queued before tracking starts, since the menu is opened and answered inside
    // TrackControl.
    uitest::QueueMenuChoice(5000, 3);
    uitest::Click(uitest::ControlCenter(popup));
    EventRecord e{};
    while (!WaitNextEvent(mDownMask, &e, 0, nullptr)) {
    }
    SetPortWindowPort(w);
    Point local = e.where;
    GlobalToLocal(&local);
    EXPECT_EQ(TrackControl(popup, local, nullptr), kControlMenuPart);
    EXPECT_EQ(GetControlValue(popup), 3);
    CharParameter mark = 0;
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    ASSERT_EQ(uitest::MenusShown().size(), 1u);

    // Dismissed: the value stays and nothing is hit.
    uitest::QueueMenuDismissal();
    events_test::SetButtonDown(true);
    EXPECT_EQ(TrackControl(popup, local, nullptr), kControlNoPart);
    EXPECT_EQ(GetControlValue(popup), 3);

    // Its items made again under the same value: the current one is checked as the menu opens.
    for (UInt16 i = CountMenuItems(menu); i >= 1; --i)
        DeleteMenuItem(menu, i);
    for (const char* text : {"300 dpi", "600 dpi", "1200 dpi"})
        AppendMenuItemText(menu, P(text));
    uitest::QueueMenuDismissal();
    events_test::SetButtonDown(true);
    EXPECT_EQ(TrackControl(popup, local, nullptr), kControlNoPart);
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, noMark);

    // A bevel button holds a menu by its tags and reports the chosen item.
    Rect bb = R(60, 20, 90, 100);
    ControlRef bevel = NewControl(w, &bb, P("More"), true, 0, 0, 0, kControlBevelButtonNormalBevelProc, 0);
    MenuRef ctx = NewMenu(20000, P(""));
    AppendMenuItemText(ctx, P("First"));
    AppendMenuItemText(ctx, P("Second"));
    // The tag takes the address of the menu reference and the reference's size, not the reference
    // itself.
    ASSERT_EQ(SetControlData(bevel, 0, kControlBevelButtonMenuHandleTag, sizeof ctx, &ctx), noErr);
    MenuRef got = nullptr;
    Size actual = 0;
    GetControlData(bevel, 0, kControlBevelButtonMenuHandleTag, sizeof got, &got, &actual);
    EXPECT_EQ(got, ctx);
    uitest::QueueMenuChoice(20000, 2);
    events_test::SetButtonDown(true);
    Point in{75, 60};
    EXPECT_EQ(TrackControl(bevel, in, nullptr), kControlMenuPart);
    SInt16 value = 0;
    GetControlData(bevel, 0, kControlBevelButtonMenuValueTag, sizeof value, &value, &actual);
    EXPECT_EQ(value, 2);
    SInt16 align = kControlBevelButtonAlignCenter;
    EXPECT_EQ(SetControlData(bevel, 0, kControlBevelButtonGraphicAlignTag, sizeof align, &align), noErr);
    // The tag holds a two-byte value, so a size of 1 must be refused.
    EXPECT_EQ(SetControlData(bevel, 0, kControlBevelButtonGraphicAlignTag, 1, &align), errDataSizeMismatch);
    // The button lets go of the menu before the menu is disposed of, so it is not left with a dead
    // reference.
    SetControlPopupMenuHandle(bevel, nullptr);
    DisposeMenu(ctx);
}

TEST_F(ControlManager, ValuesClampAndBestRects)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400));
    Rect b = R(20, 20, 34, 220);
    ControlRef bar = nullptr;
    ASSERT_EQ(CreateProgressBarControl(w, &b, 50, 0, 200, false, &bar), noErr);
    // Limits win over the value: 500 is cut to 200. Lowering the maximum to 100 pulls the value
    // down with it, and a minimum of 150, above that maximum, pushes the maximum up to 150.
    SetControl32BitValue(bar, 500);
    EXPECT_EQ(GetControl32BitValue(bar), 200);
    SetControl32BitMaximum(bar, 100);
    EXPECT_EQ(GetControl32BitValue(bar), 100);
    SetControl32BitMinimum(bar, 150);
    EXPECT_EQ(GetControl32BitMaximum(bar), 150);

    // The button is made one pixel square, so the best size has to come from the title and not
    // from its present bounds.
    Rect pb = R(50, 20, 51, 21);
    ControlRef push = NewControl(w, &pb, P("A much longer title"), true, 0, 0, 1, kControlPushButtonProc, 0);
    Rect best{};
    SInt16 base = 0;
    ASSERT_EQ(GetBestControlRect(push, &best, &base), noErr);
    EXPECT_EQ(best.bottom - best.top, 20);
    EXPECT_GT(best.right - best.left, 69);
    // The baseline is counted from the bottom edge, so text sitting above that edge gives a
    // negative number.
    EXPECT_LT(base, 0);
    Rect pb2 = R(80, 20, 81, 21);
    ControlRef shortOne = NewControl(w, &pb2, P("OK"), true, 0, 0, 1, kControlPushButtonProc, 0);
    Rect best2{};
    GetBestControlRect(shortOne, &best2, &base);
    EXPECT_LT(best2.right - best2.left, best.right - best.left);

    ControlRef root = nullptr;
    ASSERT_EQ(GetRootControl(w, &root), noErr);
    UInt16 n = 0;
    CountSubControls(root, &n);
    // The progress bar and the two push buttons: controls made without naming a parent land
    // directly under the root.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(EmbedControl(push, push), errCantEmbedIntoSelf);
    EXPECT_EQ(EmbedControl(root, push), errCantEmbedRoot);
    // Moves the short button from the root into the other one, so hiding and then disposing of the
    // container must affect it too.
    ASSERT_EQ(EmbedControl(shortOne, push), noErr);
    HideControl(push);
    EXPECT_FALSE(IsControlVisible(shortOne));  // hidden with its container
    DisposeControl(push);
    EXPECT_EQ(GetControlValue(shortOne), 0);  // gone with its container, answers as unknown
}

}  // namespace
