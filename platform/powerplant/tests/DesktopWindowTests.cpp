// A window of the class library's, made from its 'PPob' layout, on a real desktop (run under
// xvfb-run): it shows with its size, title and the stand-in's own pixels, and a person's
// clicks, typing and drags (xdotool) reach its controls through the application's classic
// event loop.
#include "PaneTestSupport.h"

#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LEditText.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/ui/DisplayBackend.h"
#include "testsupport/Desktop.h"

using namespace panetests;

namespace {

// The dialog's super commander: notes the commands that reach it.
class Owner : public LCommander {
public:
    std::vector<CommandT> commands;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override
    {
        // Left to the base class and not noted, so it never shows up among the commands the tests
        // look for.
        if (inCommand == msg_TabSelect)
            return LCommander::ObeyCommand(inCommand, ioParam);
        commands.push_back(inCommand);
        return true;
    }
    // Looks through the whole list, so a command noted earlier in the test counts as well.
    bool Heard(CommandT c) const { return std::find(commands.begin(), commands.end(), c) != commands.end(); }
};

// Gives the "x y" order that xdotool's mousemove takes, whereas a Point holds v first: Point{120,
// 300} becomes "300 120".
std::string At(Point global)
{
    return std::to_string(global.h) + " " + std::to_string(global.v);
}

// The middle is worked out in the pane's local coordinates, then taken through port to global
// ones, since the mouse is moved in screen coordinates. It is computed anew on each call, so it
// follows a window that has moved.
Point CenterOf(LPane* pane)
{
    Rect r;
    pane->CalcLocalFrameRect(r);
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    pane->LocalToPortPoint(p);
    pane->PortToGlobalPoint(p);
    return p;
}

// Puts up two windows from layouts: a plain one (601) and, in front of it, the dialog (600) that
// most tests work on. Both have owner as super commander. Input comes from outside through the X
// server, so it takes effect only while a test pumps events with PumpUntil or Pump.
class DesktopWindow : public PaneTest {
protected:
    void SetUp() override
    {
        // TearDown still runs after a skip, which is why it copes with null windows, a file of -1
        // and no display.
        if (!ui::Display())
            GTEST_SKIP() << "no display server could be opened (run under xvfb-run): desktop windows not tested";
        PaneTest::SetUp();
        UControlRegistry::RegisterAMClasses();
        RegisterClass_(LDialogBox);
        RegisterClass_(LWindow);
        file = OpenResourceFileAtPath(DESKTOP_LAYOUTS, fsRdPerm);
        ASSERT_NE(file, -1);
        behind = LWindow::CreateWindow(601, &owner);
        ASSERT_NE(behind, nullptr);
        behind->Show();
        // Shown and selected before the dialog exists, so that the dialog ends up in front.
        behind->Select();
        dialog = dynamic_cast<LDialogBox*>(LWindow::CreateWindow(600, &owner));
        ASSERT_NE(dialog, nullptr);
        // Makes the dialog hear its own controls. It passes their messages up as commands, which
        // is how 'Prev' gets to owner.
        UReanimator::LinkListenerToControls(dialog, dialog, 600);
        dialog->Show();
        dialog->Select();
        // Lets the first activate and update events be handled before a test measures or clicks.
        Pump(0.2);
        ui::Display()->Sync();
    }
    void TearDown() override
    {
        // The windows go first, while the layout file is still open and the class table still
        // exists.
        delete dialog;
        delete behind;
        if (file != -1)
            CloseResFile(file);
        PaneTest::TearDown();
        URegistrar::DisposeClassTable();
        if (ui::Display())
            ui::Display()->Sync();
    }

    // One pass of the application's loop: classic events to the dispatcher.
    void Pass()
    {
        EventRecord e{};
        // Waits at most one tick (1/60 second) for an event, so a pumping loop neither spins nor
        // hangs when nothing arrives.
        if (WaitNextEvent(everyEvent, &e, 1, nullptr) && e.what != nullEvent)
            dispatcher.DispatchEvent(e);
    }
    // Runs passes until the condition holds, for at most 5 seconds, and returns whether it came
    // true. Input from xdotool arrives at no fixed moment, so tests wait for its effect.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return desktop::PumpUntil(done, 5, [this] { Pass(); });
    }
    // The condition is never true, so this pumps for the full time. It serves where there is no
    // effect to wait for.
    void Pump(double seconds)
    {
        desktop::PumpUntil([] { return false; }, seconds, [this] { Pass(); });
    }
    // The bounds on screen with the title bar included, asked for anew each time because a drag
    // changes them.
    Rect Structure() const
    {
        Rect s{};
        GetWindowBounds(dialog->GetMacWindow(), kWindowStructureRgn, &s);
        return s;
    }
    // Searches the dialog only, and gives null for a missing pane or one of another class.
    template <class T> T* Find(PaneIDT id) { return dynamic_cast<T*>(dialog->FindPaneByID(id)); }

    SInt16 file = -1;
    Owner owner;
    LEventDispatcher dispatcher;
    LDialogBox* dialog = nullptr;
    LWindow* behind = nullptr;
};

TEST_F(DesktopWindow, ItShowsWithItsSizeTitleAndTheStandInsPixels)
{
    const Rect s = Structure();
    desktop::Geometry g = desktop::WindowNamed("Velmora Scan Settings");
    EXPECT_EQ(g.x, s.left);
    EXPECT_EQ(g.y, s.top);
    EXPECT_EQ(g.width, s.right - s.left);
    EXPECT_EQ(g.height, s.bottom - s.top);

    int width = 0, height = 0, sw = 0, sh = 0;
    std::vector<uint8_t> desk = desktop::Pixels(&width, &height);
    std::vector<UInt8> screen = uitest::ScreenRGB(&sw, &sh);
    // Keeps the loop below from reading rows past the end of the desktop picture.
    ASSERT_GE(height, s.bottom);
    int differing = 0;
    for (int y = s.top; y < s.bottom; ++y)
        for (int x = s.left; x < s.right; ++x)
            for (int k = 0; k < 3; ++k)
                differing += screen[(size_t(y) * sw + x) * 3 + k] != desk[(size_t(y) * width + x) * 3 + k];
    EXPECT_EQ(differing, 0);
    // For people to look at (and the README): the window as the X server shows it.
    desktop::Shell("import -window root -crop " + std::to_string(s.right - s.left + 40) + "x" +
                   std::to_string(s.bottom - s.top + 40) + "+" + std::to_string(s.left - 20) + "+" +
                   std::to_string(s.top - 20) + " +repage " + desktop::BuildPath("desktop_ppob_window.png"));
}

TEST_F(DesktopWindow, ClicksTypingAndReturnReachItsControls)
{
    auto* box = Find<LCheckBox>('Dscr');
    auto* field = Find<LEditText>('aRes');
    auto* preview = Find<LPushButton>('Prev');
    ASSERT_TRUE(box && field && preview);

    desktop::Xdo("mousemove " + At(CenterOf(box)) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return box->GetValue() == 1; })) << "the check box is ticked";

    desktop::Xdo("mousemove " + At(CenterOf(field)) + " click 1");
    // Sent without pumping after the click. The events wait in order, so the click makes the field
    // the target before the first digit is handled.
    desktop::Xdo("type --delay 30 1200");
    // Reads the field afresh on each call, for the waiting condition and for the failure messages.
    // The first byte of the Pascal string is its length.
    auto text = [&] {
        Str255 t;
        field->GetDescriptor(t);
        return std::string(reinterpret_cast<char*>(t + 1), t[0]);
    };
    EXPECT_TRUE(PumpUntil([&] { return text() == "1200"; })) << "the field holds \"" << text() << "\"";

    desktop::Xdo("mousemove " + At(CenterOf(preview)) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return owner.Heard('Prev'); })) << "the push button broadcasts its message";

    desktop::Xdo("key Return");
    EXPECT_TRUE(PumpUntil([&] { return owner.Heard(msg_OK); }))
        << "Return presses the default button; the field holds \"" << text() << "\", " << owner.commands.size()
        << " commands";
}

TEST_F(DesktopWindow, TheModalDialogBlocksClicksInTheWindowBehindIt)
{
    auto* grid = dynamic_cast<LCheckBox*>(behind->FindPaneByID('Behd'));
    auto* box = Find<LCheckBox>('Dscr');
    ASSERT_TRUE(grid && box);
    // The test means nothing unless the dialog is in front at the start.
    ASSERT_EQ(FrontWindow(), dialog->GetMacWindow());
    desktop::Xdo("mousemove " + At(CenterOf(grid)) + " click 1");
    // A click that should do nothing gives no condition to wait for, so a full second is allowed
    // for any wrong effect to appear.
    Pump(1);
    EXPECT_EQ(grid->GetValue(), 0) << "the click behind the dialog does nothing";
    EXPECT_EQ(FrontWindow(), dialog->GetMacWindow()) << "and does not bring its window forward";
    // Shows that clicks do arrive, so the unchanged box behind was blocked and not merely missed.
    desktop::Xdo("mousemove " + At(CenterOf(box)) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return box->GetValue() == 1; })) << "while the dialog itself takes clicks";
}

TEST_F(DesktopWindow, DraggingTheTitleBarMovesIt)
{
    const Rect before = Structure();
    const Point grab = uitest::TitleBarPoint(dialog->GetMacWindow());
    // The button stays down across the separate xdotool calls until the mouseup below.
    desktop::Xdo("mousemove " + At(grab) + " mousedown 1");
    // Four steps of 20 left and 15 down add up to 80 left and 60 down, the distances expected
    // below.
    for (int step = 1; step <= 4; ++step)
        desktop::Xdo("mousemove " + At(Point{SInt16(grab.v + 15 * step), SInt16(grab.h - 20 * step)}));
    desktop::Xdo("mouseup 1");
    // Waits for the left edge to land exactly; the top is then compared without further waiting.
    EXPECT_TRUE(PumpUntil([&] { return Structure().left == before.left - 80; }));
    EXPECT_EQ(Structure().top, before.top + 60);
    Rect frame{};
    // The content region leaves out the title bar, so its width can be compared with the pane's
    // own frame.
    GetWindowBounds(dialog->GetMacWindow(), kWindowContentRgn, &frame);
    SDimension16 size;
    dialog->GetFrameSize(size);
    EXPECT_EQ(frame.right - frame.left, size.width) << "the class library's window keeps its size";
    ui::Display()->Sync();
    // The X server must place the window where the Window Manager says it is, or later clicks
    // would miss.
    desktop::Geometry g = desktop::WindowNamed("Velmora Scan Settings");
    EXPECT_EQ(g.x, Structure().left);
    EXPECT_EQ(g.y, Structure().top);
}

}  // namespace
