/*
 * Exercises the window layer through direct calls and scripted mouse input, then checks stacking,
 * activation, hit testing, updates, properties and screen pixels. Stacking is read from the window
 * list, which runs from front to back, so a smaller position means nearer the front. Classic
 * events are collected with a bounded wait. Points are written vertical first, as {v, h}, while
 * the pixel lookups take the horizontal value first. The shared fixture resets the window system
 * around each test, so window positions and the event queue do not carry over.
 */
#include "UITestSupport.h"

#include "platform/ui/Windows.h"

#include <algorithm>

using namespace uitests;

namespace {

std::vector<WindowRef> List()
{
    std::vector<WindowRef> out;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        out.push_back(w);
    return out;
}

// A window that is not in the list gets the list's length, one past the last position, so it
// compares as behind the others.
size_t Pos(WindowRef w)
{
    auto l = List();
    return size_t(std::find(l.begin(), l.end(), w) - l.begin());
}

// Takes the next classic event of the given mask, delivering everything before it.
bool NextClassic(EventMask mask, EventRecord* e)
{
    // A call can come back without a matching event. The limit of 50 tries makes a missing event a
    // false result instead of an endless wait.
    for (int i = 0; i < 50; ++i)
        if (WaitNextEvent(mask, e, 0, nullptr))
            return true;
    return false;
}

using WindowManager = UITest;

TEST_F(WindowManager, FloatingWindowsStayAboveDocumentsAndHelpTagsAboveAll)
{
    WindowRef a = NewDoc(R(100, 100, 300, 400));
    WindowRef f = NewDoc(R(120, 500, 220, 700), 0, kFloatingWindowClass);
    WindowRef b = NewDoc(R(140, 140, 340, 440));
    for (WindowRef w : {a, f, b})
        ShowWindow(w);
    // Raises a within its own layer only: the order becomes f, a, b, although b was shown last.
    SelectWindow(a);
    EXPECT_LT(Pos(f), Pos(a));
    EXPECT_LT(Pos(f), Pos(b));
    EXPECT_LT(Pos(a), Pos(b));
    EXPECT_EQ(FrontWindow(), f);
    EXPECT_EQ(FrontNonFloatingWindow(), a);

    WindowRef tag = NewDoc(R(10, 10, 30, 100), 0, kHelpWindowClass);
    ShowWindow(tag);
    // The help tag goes in front of the floating window too, so it heads the list.
    EXPECT_EQ(GetWindowList(), tag);
    EXPECT_EQ(FrontNonFloatingWindow(), a);  // help tags and floaters are passed over

    // A document changed into a floating window moves to the floating layer; changed back, it
    // returns to the documents.
    ASSERT_EQ(HIWindowChangeClass(b, kFloatingWindowClass), noErr);
    EXPECT_LT(Pos(b), Pos(a));
    WindowClass c = 0;
    GetWindowClass(b, &c);
    EXPECT_EQ(c, kFloatingWindowClass);
    ASSERT_EQ(HIWindowChangeClass(b, kDocumentWindowClass), noErr);
    // Back among the documents, b has to be behind the floating window f again.
    EXPECT_GT(Pos(b), Pos(f));
    EXPECT_EQ(HIWindowChangeClass(b, 7), errUnrecognizedWindowClass);
}

// Builds two groups under a shared parent and checks that selecting windows cannot break the order
// between the groups. It then tries group arrangements that must be refused, and finally releases
// the groups.
TEST_F(WindowManager, GroupOrderHoldsAcrossSelection)
{
    // The driver's arrangement: its regular and floating groups below the movable-modal layer,
    // the regular one behind the floating one.
    WindowGroupAttributes docAttrs = 0, floatAttrs = 0;
    ASSERT_EQ(GetWindowGroupAttributes(GetWindowGroupOfClass(kDocumentWindowClass), &docAttrs), noErr);
    ASSERT_EQ(GetWindowGroupAttributes(GetWindowGroupOfClass(kFloatingWindowClass), &floatAttrs), noErr);
    WindowGroupRef main = nullptr, floating = nullptr;
    // The new groups start with the attributes just read from the standard document and floating
    // groups.
    ASSERT_EQ(CreateWindowGroup(docAttrs, &main), noErr);
    ASSERT_EQ(CreateWindowGroup(floatAttrs, &floating), noErr);
    WindowGroupRef modal = GetWindowGroupOfClass(kMovableModalWindowClass);
    // Both groups need the same parent before they can be ordered against each other, so this
    // comes before SendWindowGroupBehind.
    ASSERT_EQ(SetWindowGroupParent(main, modal), noErr);
    ASSERT_EQ(SetWindowGroupParent(floating, modal), noErr);
    ASSERT_EQ(SendWindowGroupBehind(main, floating), noErr);

    WindowRef other = NewDoc(R(60, 60, 400, 600));          // another document of the client
    WindowRef driver = NewDoc(R(100, 100, 300, 400));
    WindowRef palette = NewDoc(R(100, 500, 200, 700), 0, kFloatingWindowClass);
    // A new window starts in the group of its class; these calls move the two into the groups made
    // above.
    ASSERT_EQ(SetWindowGroup(driver, main), noErr);
    ASSERT_EQ(SetWindowGroup(palette, floating), noErr);
    for (WindowRef w : {other, driver, palette})
        ShowWindow(w);

    // Expected order after each selection: palette, driver, other. Selecting "other" comes first
    // and again last, so it is also tried right after the palette was chosen.
    for (WindowRef selected : {other, driver, palette, other}) {
        SelectWindow(selected);
        EXPECT_LT(Pos(palette), Pos(driver));
        EXPECT_LT(Pos(driver), Pos(other));
    }
    EXPECT_EQ(GetWindowGroup(driver), main);
    EXPECT_TRUE(IsWindowContainedInGroup(driver, modal));
    EXPECT_EQ(GetWindowGroupParent(main), modal);

    // Only siblings are ordered against each other, and a group never hangs below itself.
    EXPECT_EQ(SendWindowGroupBehind(main, GetWindowGroupOfClass(kDocumentWindowClass)), windowGroupInvalidErr);
    // The modal group is the parent of main, so this would close a loop.
    EXPECT_EQ(SetWindowGroupParent(modal, main), windowGroupInvalidErr);
    WindowGroupRef child = nullptr;
    CreateWindowGroup(0, &child);
    SetWindowGroupParent(child, main);
    // The same loop from the other side: child was just placed below main, so main cannot go below
    // child.
    EXPECT_NE(SetWindowGroupParent(main, child), noErr);

    // Releasing a group hands its windows to its parent, in place.
    ASSERT_EQ(ReleaseWindowGroup(main), noErr);
    // The driver window falls to the modal group, the parent of main, and still sits in front of
    // the other document.
    EXPECT_EQ(GetWindowGroup(driver), modal);
    EXPECT_LT(Pos(driver), Pos(other));
    ReleaseWindowGroup(floating);
    ReleaseWindowGroup(child);
}

// Follows which windows count as active as they are shown, selected and hidden under different
// activation scopes, then checks that the classic event queue tells the same story.
TEST_F(WindowManager, ActivationFollowsScopes)
{
    WindowRef a = NewDoc(R(100, 100, 300, 400));
    WindowRef b = NewDoc(R(150, 150, 350, 450));
    WindowRef f = NewDoc(R(100, 500, 200, 700), 0, kFloatingWindowClass);
    ShowWindow(a);
    EXPECT_TRUE(IsWindowActive(a));
    ShowWindow(b);  // in front of a: the frontmost document is the active one
    EXPECT_TRUE(IsWindowActive(b));
    EXPECT_FALSE(IsWindowActive(a));
    SelectWindow(a);
    EXPECT_TRUE(IsWindowActive(a));
    EXPECT_FALSE(IsWindowActive(b));

    // Starts at a value that differs from the expected scope, so the check passes only if the call
    // has written its result.
    WindowActivationScope scope = 99;
    GetWindowActivationScope(f, &scope);
    EXPECT_EQ(scope, kWindowActivationScopeIndependent);
    ShowWindow(f);
    SelectWindow(f);
    EXPECT_TRUE(IsWindowActive(f));
    EXPECT_TRUE(IsWindowActive(a));  // an independent window leaves the document active

    // With no activation scope a window can be selected without becoming active.
    ASSERT_EQ(SetWindowActivationScope(b, kWindowActivationScopeNone), noErr);
    SelectWindow(b);
    EXPECT_FALSE(IsWindowActive(b));
    EXPECT_EQ(SetWindowActivationScope(b, 7), paramErr);

    HideWindow(a);  // the next document in line takes over
    EXPECT_FALSE(IsWindowActive(a));
    // Gives b back a scope that allows activation; without it the selection below would leave b
    // inactive.
    ASSERT_EQ(SetWindowActivationScope(b, kWindowActivationScopeAll), noErr);
    ShowWindow(a);
    SelectWindow(b);
    EXPECT_TRUE(IsWindowActive(b));

    // Activation comes back to a classic client as activate records, newest state last.
    EventRecord e{};
    bool sawActivateB = false;
    // Empties the queue and lets each record for b overwrite the last one. The activeFlag bit
    // tells activation from deactivation, so the final value is the newest state.
    while (NextClassic(activMask, &e))
        if (reinterpret_cast<WindowRef>(e.message) == b)
            sawActivateB = (e.modifiers & activeFlag) != 0;
    EXPECT_TRUE(sawActivateB);
}

// Checks the frame measurements first, then asks FindWindow about one point in each part, and last
// compares local with global coordinates.
TEST_F(WindowManager, StructureAndFindWindowParts)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400), kWindowStandardDocumentAttributes);
    ShowWindow(w);
    Rect s{}, c{};
    GetWindowBounds(w, kWindowStructureRgn, &s);
    GetWindowBounds(w, kWindowContentRgn, &c);
    // The structure includes the title bar and the content does not, so the distance between their
    // tops is the bar's height.
    EXPECT_EQ(c.top - s.top, kWindowTitleBarHeight);
    EXPECT_EQ(c.top - s.top, 22);
    Rect close{}, zoom{}, collapse{};
    GetWindowBounds(w, kWindowCloseBoxRgn, &close);
    GetWindowBounds(w, kWindowZoomBoxRgn, &zoom);
    GetWindowBounds(w, kWindowCollapseBoxRgn, &collapse);
    // The middle of a box is used so that the points do not depend on its exact size.
    auto mid = [](const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; };
    struct Case {
        Point where;
        WindowPartCode part;
        bool hitsWindow;
    } cases[] = {
        {mid(close), inGoAway, true},
        {mid(zoom), inZoomIn, true},
        {mid(collapse), inCollapseBox, true},
        {Point{90, 300}, inDrag, true},
        {Point{200, 200}, inContent, true},
        {Point{298, 398}, inGrow, true},
        {Point{10, 10}, inMenuBar, false},
        {Point{500, 900}, inDesk, false},
    };
    // The content spans 100 to 300 down and 100 to 400 across. So {90, 300} lies in the title bar
    // above it, {298, 398} in the bottom right corner, and {10, 10} in the menu bar.
    for (const auto& k : cases) {
        // Starts as a non-null dummy, so a null result proves that FindWindow cleared it.
        WindowRef hit = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(k.where, &hit), k.part) << k.where.v << "," << k.where.h;
        EXPECT_EQ(hit, k.hitsWindow ? w : nullptr);
    }
    HideWindow(w);
    WindowRef hit = nullptr;
    // The same point was content a moment ago; a hidden window no longer catches it.
    EXPECT_EQ(FindWindow(Point{200, 200}, &hit), inDesk);

    // The port's local coordinates start at the content's top left.
    ShowWindow(w);
    // LocalToGlobal works on the current port, so the window's port has to be set first.
    SetPortWindowPort(w);
    Point p{0, 0};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 100);
    Rect avail{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &avail);
    // The usable area starts below the menu bar and otherwise reaches the edges of the 1280 x 854
    // screen.
    EXPECT_EQ(avail.top, GetMBarHeight());
    EXPECT_EQ(avail.right, 1280);
    EXPECT_EQ(avail.bottom, 854);
}

// The tracking calls run until the button is released, so the mouse events are queued before each
// call. The button is set down again for every gesture.
TEST_F(WindowManager, CloseBoxDragAndGrowFollowTheScriptedMouse)
{
    WindowRef w = NewDoc(R(100, 100, 300, 400), kWindowStandardDocumentAttributes);
    ShowWindow(w);
    Rect close{};
    GetWindowBounds(w, kWindowCloseBoxRgn, &close);
    Point in{SInt16((close.top + close.bottom) / 2), SInt16((close.left + close.right) / 2)};

    events_test::SetButtonDown(true);
    events_test::PostMouseMoved(Point{200, 200});
    events_test::PostMouseUp(in);
    EXPECT_TRUE(TrackGoAway(w, in));  // left and came back: released inside

    events_test::SetButtonDown(true);
    // Released 60 pixels to the right of the close box, so the click does not count.
    events_test::PostMouseUp(Point{in.v, SInt16(in.h + 60)});
    EXPECT_FALSE(TrackGoAway(w, in));

    Point grab = uitest::TitleBarPoint(w);
    events_test::SetButtonDown(true);
    events_test::PostMouseMoved(Point{SInt16(grab.v + 10), SInt16(grab.h + 10)});
    // The release point decides the result, not the move before it: 50 down and 30 left take the
    // content from (100, 100) to top 150, left 70.
    events_test::PostMouseUp(Point{SInt16(grab.v + 50), SInt16(grab.h - 30)});
    Rect limit = R(22, 0, 854, 1280);
    DragWindow(w, grab, &limit);
    Rect c{};
    GetWindowBounds(w, kWindowContentRgn, &c);
    EXPECT_EQ(c.top, 150);
    EXPECT_EQ(c.left, 70);

    events_test::SetButtonDown(true);
    events_test::PostMouseUp(Point{SInt16(c.bottom + 40), SInt16(c.right + 20)});
    // Smallest and largest sizes allowed. The new size of 320 x 240 is inside both, so nothing is
    // clamped.
    Rect sizes = R(50, 50, 1000, 1000);
    Rect after{};
    EXPECT_TRUE(ResizeWindow(w, Point{c.bottom, c.right}, &sizes, &after));
    // 300 wide plus 20, and 200 high plus 40.
    EXPECT_EQ(after.right - after.left, 320);
    EXPECT_EQ(after.bottom - after.top, 240);

    // With the button down and nothing queued, tracking ends where the mouse is.
    events_test::SetButtonDown(true);
    // The mouse has not left the starting corner, so the size is unchanged, which GrowWindow
    // reports as 0.
    EXPECT_EQ(GrowWindow(w, Point{after.bottom, after.right}, &sizes), 0);
}

// Unlike the tracking test, nothing here calls a drag or close function. The clicks go through the
// event pump and the windows' standard handler does the work.
TEST_F(WindowManager, StandardHandlerClosesDragsAndBringsForward)
{
    WindowRef back = NewDoc(R(100, 100, 300, 400), kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute);
    WindowRef front = NewDoc(R(150, 150, 350, 450), kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute);
    ShowWindow(back);
    ShowWindow(front);
    uitest::PumpEvents();
    EXPECT_TRUE(IsWindowActive(front));

    // Local (10, 10) is global (110, 110), above and to the left of the front window, so the click
    // reaches the one behind.
    uitest::Click(uitest::GlobalPoint(back, Point{10, 10}));  // content of the back window
    uitest::PumpEvents();
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_TRUE(IsWindowActive(back));
    EXPECT_FALSE(IsWindowActive(front));

    Point grab = uitest::TitleBarPoint(back);
    // 100 down and 40 right, which moves the content's top left from (100, 100) to top 200, left
    // 140.
    uitest::Drag(grab, Point{SInt16(grab.v + 100), SInt16(grab.h + 40)});
    uitest::PumpEvents();
    Rect c{};
    GetWindowBounds(back, kWindowContentRgn, &c);
    EXPECT_EQ(c.top, 200);
    EXPECT_EQ(c.left, 140);

    Rect close{};
    // Read after the drag, because the close box has moved with the window.
    GetWindowBounds(back, kWindowCloseBoxRgn, &close);
    uitest::Click(Point{SInt16((close.top + close.bottom) / 2), SInt16((close.left + close.right) / 2)});
    uitest::PumpEvents();
    // The handler has disposed of the window, so the reference is good for nothing but this
    // validity check.
    EXPECT_FALSE(IsValidWindowPtr(back));
    EXPECT_TRUE(IsWindowActive(front));  // the next document in line
}

// Goes through update events from the first showing to a partly invalid window, and checks both
// the queue and which pixels drawing can reach.
TEST_F(WindowManager, UpdatesArriveAndBeginUpdateLimitsDrawing)
{
    WindowRef w = NewDoc(R(100, 100, 200, 300));
    ShowWindow(w);
    EventRecord e{};
    ASSERT_TRUE(NextClassic(updateMask, &e));
    EXPECT_EQ(reinterpret_cast<WindowRef>(e.message), w);
    // The pair alone settles the update, even with nothing drawn between the calls.
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(IsWindowUpdatePending(w));
    EXPECT_FALSE(NextClassic(updateMask, &e));

    SetPortWindowPort(w);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, red{0xFFFF, 0, 0};
    RGBForeColor(&white);
    // Local coordinates of the whole content, 200 wide and 100 high.
    Rect all = R(0, 0, 100, 200);
    PaintRect(&all);
    Rect part = R(10, 10, 20, 20);
    // Marks a 10 x 10 square. The update that follows is limited to it, although the code paints
    // the full content.
    InvalWindowRect(w, &part);
    ASSERT_TRUE(NextClassic(updateMask, &e));
    BeginUpdate(w);
    RGBForeColor(&red);
    PaintRect(&all);  // only the invalid part is drawn
    EndUpdate(w);
    RGBColor inside{}, outside{};
    GetCPixel(15, 15, &inside);
    GetCPixel(50, 50, &outside);
    // White has full green and red has none, so this one component tells the two colours apart:
    // (15, 15) is in the square, (50, 50) is not.
    EXPECT_EQ(inside.green, 0);
    EXPECT_EQ(outside.green, 0xFFFF);
    PaintRect(&all);  // after EndUpdate everything is visible again
    GetCPixel(50, 50, &outside);
    EXPECT_EQ(outside.green, 0);

    Rect invalid = R(0, 0, 5, 5);
    InvalWindowRect(w, &invalid);
    // Takes back the area just marked, so no update remains due.
    ValidWindowRect(w, &invalid);
    EXPECT_FALSE(IsWindowUpdatePending(w));
}

// Covers data attached to a window, attribute changes, and what is left once the window is gone.
TEST_F(WindowManager, PropertiesKindsAndDisposal)
{
    WindowRef w = NewDoc(R(100, 100, 200, 300));
    SetWindowKind(w, 19999);
    EXPECT_EQ(GetWindowKind(w), 19999);
    void* object = &w;
    // The stored value is the pointer itself, which is why its address and its own size are
    // passed.
    ASSERT_EQ(SetWindowProperty(w, 'TvLV', 'NSWd', sizeof object, &object), noErr);
    UInt32 size = 0;
    EXPECT_EQ(GetWindowPropertySize(w, 'TvLV', 'NSWd', &size), noErr);
    EXPECT_EQ(size, sizeof object);
    void* back = nullptr;
    UInt32 actual = 0;
    EXPECT_EQ(GetWindowProperty(w, 'TvLV', 'NSWd', sizeof back, &actual, &back), noErr);
    EXPECT_EQ(back, object);
    char small = 0;
    // The buffer offered is one byte, smaller than the stored pointer, so the call fails instead
    // of returning a part.
    EXPECT_EQ(GetWindowProperty(w, 'TvLV', 'NSWd', 1, &actual, &small), errDataSizeMismatch);
    EXPECT_EQ(RemoveWindowProperty(w, 'TvLV', 'NSWd'), noErr);
    EXPECT_EQ(GetWindowProperty(w, 'TvLV', 'NSWd', sizeof back, &actual, &back), errWindowPropertyNotFound);

    WindowAttributes attrs = 0;
    // The second argument lists attributes to set, the third those to clear.
    ChangeWindowAttributes(w, kWindowCloseBoxAttribute, 0);
    GetWindowAttributes(w, &attrs);
    EXPECT_TRUE(attrs & kWindowCloseBoxAttribute);
    ChangeWindowAttributes(w, 0, kWindowCloseBoxAttribute);
    GetWindowAttributes(w, &attrs);
    EXPECT_FALSE(attrs & kWindowCloseBoxAttribute);

    ShowWindow(w);  // queues update and activate events naming the window
    DisposeWindow(w);
    EXPECT_FALSE(IsValidWindowPtr(w));
    EXPECT_EQ(GetWindowList(), nullptr);
    EventRecord e{};
    EXPECT_FALSE(NextClassic(updateMask | activMask, &e));  // nothing left that names it
    // The reference no longer names a window; the call has to recognise that and report an error.
    EXPECT_EQ(GetWindowClass(w, nullptr), errInvalidWindowRef);

    // The bottom lies above the top and the right edge left of the left one, so the bounds are
    // invalid.
    Rect bad = R(10, 10, 0, 0);
    WindowRef none = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bad, &none), paramErr);
    // The bounds are still the bad ones, yet the class error is returned: the class is checked
    // before the bounds.
    EXPECT_EQ(CreateNewWindow(9, 0, &bad, &none), errUnrecognizedWindowClass);
}

}  // namespace

// Paints small coloured squares and follows them on the screen while the window is moved, given
// another origin and resized.
TEST_F(WindowManager, BackingStoreIsTheContentsOwnSizeAndLocalCoordinatesStayOnTheScreen)
{
    WindowRef w = NewDoc(R(100, 120, 300, 420));
    ShowWindow(w);
    SetPortWindowPort(w);
    // Pixels for the content alone, local (0, 0) at its top left.
    PixMapHandle pm = GetPortPixMap(GetWindowPort(w));
    Rect bounds{};
    GetPixBounds(pm, &bounds);
    EXPECT_TRUE(bounds.top == 0 && bounds.left == 0 && bounds.bottom == 200 && bounds.right == 300);
    // 300 pixels of 4 bytes, 1200 per row, taken from the content's width and not from the
    // screen's.
    EXPECT_EQ(GetPixRowBytes(pm), 300 * 4);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect corner = R(0, 0, 10, 10);
    PaintRect(&corner);

    auto screenAt = [](int h, int v) {
        int width = 0, height = 0;
        std::vector<UInt8> rgb = uitest::ScreenRGB(&width, &height);
        // Three bytes per pixel, with v rows skipped first.
        const UInt8* p = &rgb[(size_t(v) * size_t(width) + size_t(h)) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    auto global = [](Point local) {
        // Converts its own copy of the point, using the current port.
        LocalToGlobal(&local);
        return local;
    };
    EXPECT_EQ(screenAt(120, 100), (std::vector<int>{255, 0, 0}));
    // One pixel up and left of the content, where the red must not reach.
    EXPECT_NE(screenAt(119, 99), (std::vector<int>{255, 0, 0}));
    Point origin = global(Point{0, 0});
    EXPECT_TRUE(origin.h == 120 && origin.v == 100);

    // A move keeps the pixels and the conversion follows the window.
    MoveWindow(w, 500, 400, false);
    origin = global(Point{0, 0});
    EXPECT_TRUE(origin.h == 500 && origin.v == 400);
    Point back{405, 510};
    GlobalToLocal(&back);
    // The content is now at top 400, left 500, so {405, 510} is 5 down and 10 across.
    EXPECT_TRUE(back.h == 10 && back.v == 5);
    EXPECT_EQ(screenAt(500, 400), (std::vector<int>{255, 0, 0}));
    // The row length is still that of the 300 pixel content, unaffected by the new position.
    EXPECT_EQ(GetPixRowBytes(GetPortPixMap(GetWindowPort(w))), 300 * 4);

    // A moved origin names the same pixels by other local coordinates.
    SetOrigin(20, 30);
    // After SetOrigin the content's top left is called h 20, v 30, so that point must map to the
    // window's place on the screen.
    origin = global(Point{30, 20});
    EXPECT_TRUE(origin.h == 500 && origin.v == 400);
    RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    Rect next = R(40, 40, 50, 50);  // pixels (20, 10) to (30, 20), as local (20, 10) was before
    PaintRect(&next);
    // Restoring the origin changes the names of the pixels, not the pixels already painted.
    SetOrigin(0, 0);
    // Local (40, 40) less the origin (20, 30) is pixel (20, 10), and the window at (500, 400) puts
    // that at (520, 410).
    EXPECT_EQ(screenAt(520, 410), (std::vector<int>{0, 0, 255}));

    // A new size keeps what the content showed; the new part is white.
    SizeWindow(w, 400, 250, false);
    GetPixBounds(GetPortPixMap(GetWindowPort(w)), &bounds);
    EXPECT_TRUE(bounds.bottom == 250 && bounds.right == 400);
    EXPECT_EQ(screenAt(500, 400), (std::vector<int>{255, 0, 0}));
    // Content pixel (390, 240), beyond the old size of 300 x 200 and inside the new one of 400 x
    // 250.
    EXPECT_EQ(screenAt(890, 640), (std::vector<int>{255, 255, 255}));
    origin = global(Point{0, 0});
    EXPECT_TRUE(origin.h == 500 && origin.v == 400);
}
