// The user's input on a real desktop (run under xvfb-run, driven by xdotool): clicks, drags and
// keys reach the windows as the events the application reads, through its own event loop.
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/alerts/MacAlerts.h"
#include "platform/cf/CFString.h"
#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"
#include "testsupport/Desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

// Takes the window id as the text that xdotool prints.
bool SendWindowManagerClose(const std::string& windowId);  // WindowManagerClose.cpp

namespace {

using desktop::PumpUntil;
using desktop::Xdo;

// A Point holds the vertical part first, while xdotool wants x first: Point{150, 130} becomes "130
// 150".
std::string At(Point global)
{
    return std::to_string(global.h) + " " + std::to_string(global.v);
}

// The options go between the word click and the button number, as in "mousemove 800 450 click
// --repeat 2 --delay 60 1".
void ClickAt(Point global, const std::string& options = "")
{
    Xdo("mousemove " + At(global) + " click " + options + " 1");
}

// Makes a window that is still hidden, with the standard handler to track its clicks and a root
// control to hold its controls. Show has to follow before xdotool can reach it.
WindowRef MakeWindow(const char* title, Rect content, WindowClass c = kDocumentWindowClass)
{
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(c, kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute, &content, &w), noErr);
    CFStringRef t = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(w, t);
    CFRelease(t);
    ControlRef root = nullptr;
    CreateRootControl(w, &root);
    return w;
}

// Pumps the events so the window gets drawn, then syncs with the display, so the window is on the
// desktop before the mouse is aimed at it.
void Show(WindowRef w)
{
    ShowWindow(w);
    SelectWindow(w);
    uitest::PumpEvents();
    ui::Display()->Sync();
}

// The structure includes the title bar and is in global coordinates, so it can be compared
// directly with the geometry the desktop reports.
Rect Structure(WindowRef w)
{
    Rect s{};
    GetWindowBounds(w, kWindowStructureRgn, &s);
    return s;
}

// The user data is the test's own int, which must outlive the handler.
OSStatus CountHit(EventHandlerCallRef, EventRef, void* count)
{
    ++*static_cast<int*>(count);
    return noErr;
}

OSStatus CountClose(EventHandlerCallRef, EventRef, void* count)
{
    ++*static_cast<int*>(count);
    return noErr;  // taken: the window stays
}

// Skips the tests when no display can be opened. GoogleTest runs TearDown even after a skip in
// SetUp, hence the second check for a display there.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop input not tested";
    }
    void TearDown() override
    {
        uitest::Reset();
        if (ui::Display())
            ui::Display()->Sync();
    }
};

TEST_F(DesktopInput, ClicksAndTypingReachTheControls)
{
    WindowRef w = MakeWindow("Velmora Input", Rect{140, 120, 340, 480});
    Rect boxRect{20, 20, 40, 200}, buttonRect{60, 20, 80, 120}, editRect{100, 20, 122, 220};
    ControlRef box = nullptr, button = nullptr;
    CFStringRef boxTitle = CFSTR("Descreen"), buttonTitle = CFSTR("Scan");
    CreateCheckBoxControl(w, &boxRect, boxTitle, 0, true, &box);
    CreatePushButtonControl(w, &buttonRect, buttonTitle, &button);
    ControlRef edit = NewControl(w, &editRect, nullptr, true, 0, 0, 0, kControlEditTextProc, 0);
    int hits = 0;
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    InstallEventHandler(GetControlEventTarget(button), CountHit, 1, &hit, &hits, nullptr);
    Show(w);

    // The control was made with automatic toggling, so the two clicks take it from 0 to 1 and back
    // with no handler of the test's own.
    ClickAt(uitest::ControlCenter(box));
    // The click comes back through the display server at a time of its own, so the test keeps the
    // event loop running until the value changes or time runs out.
    EXPECT_TRUE(PumpUntil([&] { return GetControlValue(box) == 1; })) << "the check box is ticked";
    ClickAt(uitest::ControlCenter(box));
    EXPECT_TRUE(PumpUntil([&] { return GetControlValue(box) == 0; })) << "and cleared again";

    ClickAt(uitest::ControlCenter(button));
    EXPECT_TRUE(PumpUntil([&] { return hits == 1; })) << "the push button is hit once";

    ClickAt(uitest::ControlCenter(edit));
    Xdo("type --delay 30 'A4 x 2'");
    Xdo("key BackSpace");
    // Reads the field afresh on each call, so it can serve as the condition while the keys are
    // still coming in one by one. Six characters and a backspace leave five, the last being a
    // space.
    auto text = [&] {
        char buffer[64]{};
        Size actual = 0;
        GetControlData(edit, 0, kControlEditTextTextTag, sizeof buffer, buffer, &actual);
        return std::string(buffer, size_t(actual));
    };
    EXPECT_TRUE(PumpUntil([&] { return text() == "A4 x "; })) << "the field holds \"" << text() << "\"";
}

TEST_F(DesktopInput, DraggingTheTitleBarMovesTheWindow)
{
    WindowRef w = MakeWindow("Velmora Drag", Rect{200, 200, 360, 500});
    Show(w);
    const Rect before = Structure(w);
    const Point grab = uitest::TitleBarPoint(w);
    // Press, moves and release go out as separate steps. Five moves of 10 down and 24 across add
    // up to 50 and 120, the distances checked below.
    Xdo("mousemove " + At(grab) + " mousedown 1");
    for (int step = 1; step <= 5; ++step)
        Xdo("mousemove " + At(Point{SInt16(grab.v + 10 * step), SInt16(grab.h + 24 * step)}));
    Xdo("mouseup 1");
    EXPECT_TRUE(PumpUntil([&] { return Structure(w).left == before.left + 120; }));
    // Checked after the wait, because the left edge alone decides when the wait ends.
    EXPECT_EQ(Structure(w).top, before.top + 50);
    ui::Display()->Sync();
    desktop::Geometry g = desktop::WindowNamed("Velmora Drag");
    EXPECT_EQ(g.x, Structure(w).left) << "the desktop window follows";
    EXPECT_EQ(g.y, Structure(w).top);
}

// While the button is held the window follows the mouse on the desktop (a hand on another
// thread drags and looks at the desktop before it lets go, while the application tracks).
TEST_F(DesktopInput, TheWindowFollowsTheMouseWhileItIsDragged)
{
    WindowRef w = MakeWindow("Velmora Live Drag", Rect{200, 200, 360, 500});
    Show(w);
    const Rect before = Structure(w);
    const Point grab = uitest::TitleBarPoint(w);
    // Set by the hand's thread and polled by the application's, hence atomic.
    std::atomic<bool> released{false};
    desktop::Geometry held;
    // The hand needs a thread of its own: the main thread is busy tracking the drag until the
    // button comes up, so it could not look at the desktop in between.
    std::thread hand([&] {
        Xdo("mousemove " + At(grab) + " mousedown 1");
        for (int step = 1; step <= 5; ++step)
            Xdo("mousemove " + At(Point{SInt16(grab.v + 10 * step), SInt16(grab.h + 24 * step)}) + " sleep 0.05");
        // Gives the application time to handle the last move while the button is still down.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Taken before the release, so it shows where the desktop window was during the drag.
        held = desktop::WindowNamed("Velmora Live Drag");
        Xdo("mouseup 1");
        released = true;
    });
    // Waits for the release as well as the position, since the window should reach its final place
    // before the button is let go.
    EXPECT_TRUE(PumpUntil([&] { return released && Structure(w).left == before.left + 120; }, 10));
    // Joining first makes sure the geometry is completely written before it is read here.
    hand.join();
    EXPECT_EQ(held.x, before.left + 120) << "the desktop window had moved before the button came up";
    EXPECT_EQ(held.y, before.top + 50);
}

TEST_F(DesktopInput, AFloatingWindowStaysAboveTheDocumentClicked)
{
    WindowRef back = MakeWindow("Velmora Back Doc", Rect{100, 100, 300, 400});
    WindowRef front = MakeWindow("Velmora Front Doc", Rect{150, 250, 350, 550});
    WindowRef floater = MakeWindow("Velmora Tools", Rect{130, 330, 220, 600}, kFloatingWindowClass);
    Show(back);
    Show(front);
    Show(floater);
    ASSERT_EQ(FrontNonFloatingWindow(), front);
    // Vertical 150, horizontal 130. The front document starts at 250 across and the floater at
    // 330, so just the back document is under this point.
    ClickAt(Point{150, 130});  // the back document's content, clear of the others
    EXPECT_TRUE(PumpUntil([&] { return FrontNonFloatingWindow() == back; })) << "the click selects the back document";
    // The window list starts with the frontmost window, and a floating window must keep that place
    // even when a document is selected.
    EXPECT_EQ(GetWindowList(), floater) << "the floater stays in front";
    ui::Display()->Sync();
    // Where the floater covers the document it is the floater the desktop shows.
    int width = 0, height = 0;
    std::vector<uint8_t> desk = desktop::Pixels(&width, &height);
    int sw = 0, sh = 0;
    std::vector<UInt8> screen = uitest::ScreenRGB(&sw, &sh);
    int differing = 0;
    // The part of the floater's content that overlaps the back document: 130 to 220 down and 330
    // to 400 across. Each picture is indexed with its own width, as the two may differ in size.
    for (int y = 130; y < 220; ++y)
        for (int x = 330; x < 400; ++x)
            for (int k = 0; k < 3; ++k)
                differing += screen[(size_t(y) * sw + x) * 3 + k] != desk[(size_t(y) * width + x) * 3 + k];
    EXPECT_EQ(differing, 0);
}

TEST_F(DesktopInput, EventsCarryClickCountsKeyCodesCharactersAndModifiers)
{
    WindowRef w = MakeWindow("Velmora Events", Rect{400, 700, 500, 900}, kPlainWindowClass);
    Show(w);
    // Drops what showing the window left in the queue, so the first event read is the scripted
    // click.
    FlushEventQueue(GetMainEventQueue());
    const EventTypeSpec downs[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassKeyboard, kEventRawKeyDown}};
    // Waits up to five seconds for the next mouse-down or key-down, takes it off the queue and
    // copies out its fields. Returns 'mous' or 'keyb', or 0 when nothing came, which fails the
    // caller's assertion.
    auto next = [&](UInt32* count, UInt32* keyCode, UInt8* character, UInt32* modifiers) {
        EventRef e = nullptr;
        if (ReceiveNextEvent(2, downs, 5, true, &e) != noErr)
            return UInt32(0);
        UInt32 kind = GetEventClass(e) == kEventClassMouse ? 'mous' : 'keyb';
        GetEventParameter(e, kEventParamClickCount, typeUInt32, nullptr, sizeof *count, nullptr, count);
        GetEventParameter(e, kEventParamKeyCode, typeUInt32, nullptr, sizeof *keyCode, nullptr, keyCode);
        GetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, character);
        GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof *modifiers, nullptr, modifiers);
        if (kind == 'keyb') {
            // Escape alone, or a full stop with Command, must count as the user's cancel, and no
            // other key may. The check sits here so that it covers each key the test reads.
            EXPECT_EQ(bool(IsUserCancelEventRef(e)),
                      *character == kEscapeCharCode || (*character == '.' && (*modifiers & cmdKey)))
                << "key " << *keyCode;
        }
        // The event was pulled from the queue, so the reference now belongs to this code and has
        // to be given back.
        ReleaseEvent(e);
        return kind;
    };
    UInt32 count = 0, keyCode = 0, modifiers = 0;
    UInt8 character = 0;
    // Two quick clicks are a double click; one after the double-click time starts again.
    ClickAt(Point{450, 800}, "--repeat 2 --delay 60");
    ASSERT_EQ(next(&count, &keyCode, &character, &modifiers), UInt32('mous'));
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(next(&count, &keyCode, &character, &modifiers), UInt32('mous'));
    EXPECT_EQ(count, 2u);

    // Key codes are the Mac's virtual ones and stay with the key: a and shift+a both give 0x00 and
    // differ in character and modifier. The PC's Ctrl key is expected to arrive as Command and Alt
    // as Option. A character of 0 means the character is not checked.
    const struct {
        const char* keys;
        UInt32 keyCode;
        UInt8 character;
        UInt32 modifiers;
    } cases[] = {
        {"a", 0x00, 'a', 0},
        {"shift+a", 0x00, 'A', shiftKey},
        {"Return", 0x24, kReturnCharCode, 0},
        {"Escape", 0x35, kEscapeCharCode, 0},
        {"Left", 0x7B, 0x1C, 0},
        {"ctrl+period", 0x2F, '.', cmdKey},
        {"alt+e", 0x0E, 0, optionKey},  // whatever the layout types, the key and Option come
    };
    for (const auto& c : cases) {
        Xdo(std::string("key ") + c.keys);
        // Cleared so that a value left from the previous key cannot pass for this one.
        character = 0;
        modifiers = 0;
        ASSERT_EQ(next(&count, &keyCode, &character, &modifiers), UInt32('keyb')) << c.keys;
        EXPECT_EQ(keyCode, c.keyCode) << c.keys;
        if (c.character) {
            EXPECT_EQ(character, c.character) << c.keys;
        }
        // Other modifier bits, such as Caps Lock, are masked out and do not affect the result.
        EXPECT_EQ(modifiers & (cmdKey | shiftKey | optionKey | controlKey), c.modifiers) << c.keys;
    }
}

TEST_F(DesktopInput, TheWindowManagersCloseRequestIsAClickInTheCloseBox)
{
    WindowRef w = MakeWindow("Velmora Closing", Rect{300, 300, 400, 500});
    int closes = 0;
    const EventTypeSpec close{kEventClassWindow, kEventWindowClose};
    InstallEventHandler(GetWindowEventTarget(w), CountClose, 1, &close, &closes, nullptr);
    Show(w);
    // The anchors keep the search from matching a longer title, and just the first id is kept.
    std::string id = desktop::Shell("xdotool search --onlyvisible --name '^Velmora Closing$' | head -n 1");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(SendWindowManagerClose(id));
    // The request has to come through as one window close event, the same event that the counting
    // handler is installed for.
    EXPECT_TRUE(PumpUntil([&] { return closes == 1; }));
}

}  // namespace

namespace {

TEST_F(DesktopInput, AModalAlertBlocksClicksInTheWindowBehindItAndTakesItsKeys)
{
    WindowRef w = MakeWindow("Velmora Behind", Rect{120, 60, 320, 360});
    Rect boxRect{20, 20, 40, 200};
    ControlRef box = nullptr;
    CreateCheckBoxControl(w, &boxRect, CFSTR("Descreen"), 0, true, &box);
    Show(w);
    // Worked out on the main thread before the helper starts, so the helper needs no call into the
    // window to know where to click.
    const Point boxAt = uitest::ControlCenter(box);
    alerts_test::Reset();

    // The person: waits for the alert, clicks the window behind it, then answers with a key.
    auto person = [&](const char* title, const char* key) {
        // Copies its captures, because the title and key parameters are gone once this function
        // returns while the thread is still running.
        return std::thread([=] {
            desktop::Geometry g;
            // Looks up to 100 times, 50 milliseconds apart, so about five seconds at most. If the
            // alert never shows, the thread carries on and still sends its key.
            for (int i = 0; i < 100 && (g = desktop::WindowNamed(title)).width == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            desktop::Snapshot(g, "desktop_alert.png");
            ClickAt(boxAt);
            // Leaves time for the click to have an effect, if it were going to, before the alert
            // is answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Xdo(std::string("key ") + key);
        });
    };
    const UInt8 message[] = "\x11Scanner not found";
    // The literal is split after the length byte because a hex escape runs on over hex digits, and
    // the C of Connect would be taken as one. 0x1A is 26, the length of the text.
    const UInt8 explanation[] = "\x1A" "Connect it and turn it on.";
    const UInt8 retry[] = "\x05Retry";
    // The cancel title is a marker cast to a string pointer, asking for the standard title; it
    // does not point to text. The null after it means there is no third button.
    AlertStdAlertParamRec p{false, false, nullptr, retry, reinterpret_cast<ConstStringPtr>(kAlertDefaultCancelText),
                            nullptr, kAlertStdAlertOKButton, kAlertStdAlertCancelButton, kWindowDefaultPosition};
    const struct {
        const char* key;
        SInt16 item;
    } cases[] = {{"Return", kAlertStdAlertOKButton}, {"Escape", kAlertStdAlertCancelButton}};
    for (const auto& c : cases) {
        // The helper has to be running before StandardAlert is called, since that call does not
        // return until the alert is answered.
        std::thread t = person("Scanner not found", c.key);
        SInt16 item = 0;
        EXPECT_EQ(StandardAlert(kAlertStopAlert, message, explanation, &p, &item), noErr);
        t.join();
        EXPECT_EQ(item, c.item) << c.key;
        EXPECT_EQ(GetControlValue(box), 0) << "the click behind the alert did nothing";
    }
    // One entry for each of the two alerts, counted from the reset above; the first was answered
    // with Return.
    ASSERT_EQ(alerts_test::Shown().size(), 2u);
    EXPECT_EQ(alerts_test::Shown()[0].answer, kAlertStdAlertOKButton);
    ui::Display()->Sync();
    EXPECT_EQ(desktop::WindowNamed("Scanner not found").width, 0) << "the alert is gone";
    // And the window behind takes clicks again.
    ClickAt(boxAt);
    EXPECT_TRUE(PumpUntil([&] { return GetControlValue(box) == 1; }));
}

}  // namespace

namespace {

// A long alert laid out as Aqua lays one out: the message and explanation wrap in the text
// column, the default button is the rightmost; Escape is the cancel button, or the only button.
TEST_F(DesktopInput, ALongAlertWrapsItsTextAndEscapeCancelsIt)
{
    // Puts the length in front of the text, without a terminating zero. The length is a single
    // byte, so the text may have at most 255 characters.
    auto pascal = [](const char* text) {
        std::vector<UInt8> p(1, UInt8(std::strlen(text)));
        p.insert(p.end(), text, text + std::strlen(text));
        return p;
    };
    const auto message = pascal("The scanner stopped in the middle of the film strip because the lamp did not reach "
                                "its working brightness in time.");
    const auto explanation = pascal("Let the lamp warm up for a minute with the lid closed, then scan the strip again. "
                                    "If this keeps happening, the lamp may be near the end of its life; the frames "
                                    "scanned so far are kept.");
    const auto save = pascal("Scan Again"), dont = pascal("Don't Scan");
    // The alert names itself on the desktop by its message's first 80 characters.
    const char* title = "The scanner stopped in the middle of the film strip because the lamp did not rea";
    struct Case {
        const char* name;
        bool threeButtons;
        const char* key;
        SInt16 expected;
    } cases[] = {
        {"three buttons, Escape", true, "Escape", kAlertStdAlertCancelButton},
        {"three buttons, Command-period", true, "ctrl+period", kAlertStdAlertCancelButton},
        {"one button, Escape", false, "Escape", kAlertStdAlertOKButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in by the helper thread and read after it has been joined. Both are made anew for
        // each case, so an earlier alert cannot satisfy a later check.
        std::atomic<bool> defaultAtTheRight{false};
        std::atomic<int> alertHeight{0};
        std::thread person([&] {
            desktop::Geometry g;
            for (int i = 0; i < 100 && (g = desktop::WindowNamed(title)).width == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The blue of the default button lies in the right part of the button row (looked
            // for until the alert is drawn: a loaded machine paints it late).
            for (int tries = 0; tries < 40 && !defaultAtTheRight; ++tries) {
                // The wait comes before each look; with 40 tries the helper gives the alert about
                // ten seconds to be painted.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                int width = 0, height = 0;
                std::vector<uint8_t> rgb = desktop::Pixels(&width, &height);
                long blueX = 0, blue = 0;
                // Scans the bottom 40 rows of the alert, where its buttons are, and stops at the
                // desktop's edge so it does not read past the picture.
                for (int y = g.y + g.height - 40; y < g.y + g.height && y < height; ++y)
                    for (int x = g.x; x < g.x + g.width && x < width; ++x) {
                        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                        // Counts a pixel as blue when its blue exceeds its red by more than 60,
                        // which leaves out greys, white and black.
                        if (p[2] > p[0] + 60) {
                            blueX += x - g.x;
                            ++blue;
                        }
                    }
                // The average blue position must lie beyond three quarters of the width: past 300
                // in an alert 400 wide. Asking for more than 100 blue pixels first ignores specks
                // and also keeps the division away from zero.
                defaultAtTheRight = blue > 100 && blueX / blue > g.width * 3 / 4;
            }
            if (c.threeButtons)
                desktop::Snapshot(g, "desktop_alert_long.png");
            alertHeight = g.height;
            // Sent even when no blue was found, so that StandardAlert returns and the test fails
            // on its checks instead of hanging.
            Xdo(std::string("key ") + c.key);
        });
        // In the one-button cases the three titles are null. Without a cancel button Escape has to
        // answer with the OK button, as the table expects.
        AlertStdAlertParamRec p{false, false, nullptr, c.threeButtons ? save.data() : nullptr,
                                c.threeButtons ? reinterpret_cast<ConstStringPtr>(kAlertDefaultCancelText) : nullptr,
                                c.threeButtons ? dont.data() : nullptr, kAlertStdAlertOKButton, kAlertStdAlertCancelButton,
                                kWindowDefaultPosition};
        SInt16 item = 0;
        EXPECT_EQ(StandardAlert(kAlertCautionAlert, message.data(), explanation.data(), &p, &item), noErr);
        person.join();
        EXPECT_EQ(item, c.expected);
        EXPECT_TRUE(defaultAtTheRight);
        // Both texts wrapped: many lines, so the alert is far taller than its one row of buttons.
        EXPECT_GT(alertHeight, 150);
    }
}

}  // namespace

namespace {

// A pop-up menu a person chooses from: it opens in a window of its own over the dialog, and a
// click on an item, Escape, or the arrow keys and Return, decide.
TEST_F(DesktopInput, APopUpMenuOpensOnTheDesktopAndTakesTheChoice)
{
    WindowRef w = MakeWindow("Velmora Popup", Rect{160, 160, 300, 460}, kMovableModalWindowClass);
    MenuRef dpi = NewMenu(5000, reinterpret_cast<ConstStr255Param>("\x0AResolution"));
    // AppendMenu splits the text at the semicolons into three items. The literal is split after
    // its length byte, 26, because the digits of 1200 would otherwise be read as part of the hex
    // escape.
    AppendMenu(dpi, reinterpret_cast<ConstStr255Param>("\x1A" "1200 dpi;2400 dpi;4000 dpi"));
    InsertMenu(dpi, kInsertHierarchicalMenu);
    Rect r{30, 20, 50, 160};
    // The 5000 in the place of the minimum is the id of the menu inserted above, which is how the
    // button finds it.
    ControlRef popup = NewControl(w, &r, nullptr, true, 0, 5000, 0, kControlPopupButtonProc, 0);
    Show(w);
    // The action builds its xdotool command from the place of the open menu. The cases run in
    // order on one control and build on each other: the value goes from 1 to 3, stays 3 after
    // Escape, returns to 1 by two Up keys, and stays 1 after the click outside.
    struct Case {
        const char* name;
        std::function<std::string(const desktop::Geometry&)> act;
        SInt16 expected;
    } cases[] = {
        {"click on the third item",
         [](const desktop::Geometry& g) {
             // Allows four pixels above and below the items. For a menu 62 high a line is (62 - 8)
             // / 3 = 18, and the middle of the third lies at 4 + 36 + 9 = 49.
             const int line = (g.height - 8) / 3;
             return "mousemove " + std::to_string(g.x + 40) + " " + std::to_string(g.y + 4 + 2 * line + line / 2) +
                    " sleep 0.2 click 1";
         },
         3},
        {"Escape", [](const desktop::Geometry&) { return std::string("key Escape"); }, 3},
        {"arrow keys and Return", [](const desktop::Geometry&) { return std::string("key Up key Up key Return"); }, 1},
        {"a click outside", [](const desktop::Geometry& g) {
             return "mousemove " + std::to_string(g.x + g.width + 60) + " " + std::to_string(g.y + 10) + " click 1";
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> opened{false};
        // Choosing needs a second thread, since the application's thread is taken up by the open
        // menu until it is answered.
        std::thread person([&] {
            desktop::Geometry g;
            // The menu's window is found on the desktop by the menu's title.
            for (int i = 0; i < 100 && (g = desktop::WindowNamed("Resolution")).width == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opened = g.width > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (c.expected == 3 && std::string(c.name) == "click on the third item")
                desktop::Snapshot(g, "desktop_popup_menu.png", 60);
            // Without an open menu the geometry is empty and the click would go to a meaningless
            // place, so nothing is sent.
            if (opened)
                Xdo(c.act(g));
        });
        ClickAt(uitest::ControlCenter(popup));
        // Also asks that the menu was seen, because before it opens there is no such window either
        // and the wait would end at once.
        PumpUntil([&] { return opened && desktop::WindowNamed("Resolution").width == 0; });
        person.join();
        EXPECT_TRUE(opened) << "the menu showed";
        EXPECT_EQ(GetControlValue(popup), c.expected);
        EXPECT_EQ(desktop::WindowNamed("Resolution").width, 0) << "and went";
    }
}

}  // namespace
