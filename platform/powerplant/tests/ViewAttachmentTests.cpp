// Attachments on panes, commanders and windows: an attachment answering false keeps the host
// from its own handling of clicks, keys and drawing; the colour-erase and window-theme
// attachments draw; both come from stream data.

#include "ViewTestSupport.h"

#include "platform/powerplant/LColorEraseAttachment.h"
#include "platform/powerplant/LDataStream.h"
#include "platform/powerplant/LWindowThemeAttachment.h"

using namespace viewtests;

namespace {

// Paints a small dot only, so an erased background shows around it.
class DotPane : public LPane {
public:
    explicit DotPane(const SPaneInfo& info) : LPane(info) {}
    int draws = 0, clicks = 0;

protected:
    void DrawSelf() override
    {
        ++draws;
        Rect r;
        CalcLocalFrameRect(r);
        // The dot is 4 by 4 pixels at the frame's top left corner, so a pixel at offset 1, 1 shows
        // whether the pane drew itself and one at 20, 20 shows the background.
        Rect dot{r.top, r.left, SInt16(r.top + 4), SInt16(r.left + 4)};
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        PaintRect(&dot);
    }
    void ClickSelf(const SMouseDownEvent&) override { ++clicks; }
};

class KeyCommander : public LCommander {
public:
    explicit KeyCommander(LCommander* super) : LCommander(super) {}
    int keys = 0;
    Boolean HandleKeyPress(const EventRecord&) override
    {
        ++keys;
        return true;
    }
};

// Counts what it sees; its answer is fixed.
class Counter : public LAttachment {
public:
    Counter(MessageT m, Boolean executeHost) : LAttachment(m, executeHost) {}
    int seen = 0;

protected:
    void ExecuteSelf(MessageT, void*) override { ++seen; }
};

struct AttachFixture : PaneTest {
    LWindow* window = nullptr;
    LEventDispatcher dispatcher;
    void SetUp() override
    {
        PaneTest::SetUp();
        window = new LWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
    }
};

using HostAttachments = AttachFixture;

TEST_F(HostAttachments, AnAttachmentAnsweringFalseStopsTheHostsOwnHandling)
{
    auto* pane = new DotPane(PaneInfo('dot ', window, 10, 10, 40, 40));
    auto* commander = new KeyCommander(window);
    window->Show();
    window->Select();
    Update(window);
    LCommander::SwitchTarget(commander);

    struct Case {
        MessageT message;
        Boolean executeHost;
        int clicks, keys, draws;  // the host's own handling after one of each
    };
    // The row for msg_DrawOrPrint with false expects 1, 1, 0: click and key are handled as usual
    // and only DrawSelf is held back. The first row answers true and shows that an attachment
    // alone changes nothing.
    const Case cases[] = {
        {msg_Click, true, 1, 1, 1},
        {msg_Click, false, 0, 1, 1},
        {msg_KeyPress, false, 1, 0, 1},
        {msg_DrawOrPrint, false, 1, 1, 0},
        {msg_AnyMessage, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto* counter = new Counter(c.message, c.executeHost);
        pane->AddAttachment(counter);
        // One counter hangs on both hosts, so a row checks pane and commander together. The false
        // says that the commander does not own it; two owners would each delete it.
        commander->AddAttachment(counter, nullptr, false);
        // The counts run on over all rows, and the Update before the loop has already drawn the
        // pane, so only differences are compared.
        const int clicks = pane->clicks, keys = commander->keys, draws = pane->draws;
        ClickAt(dispatcher, GlobalOf(pane, 20, 20));
        Key(dispatcher, 'k');
        pane->Refresh();
        Update(window);
        EXPECT_EQ(pane->clicks - clicks, c.clicks) << c.message << " " << int(c.executeHost);
        EXPECT_EQ(commander->keys - keys, c.keys) << c.message << " " << int(c.executeHost);
        EXPECT_EQ(pane->draws - draws, c.draws) << c.message << " " << int(c.executeHost);
        // A counter for msg_AnyMessage sees click, key and drawing alike, hence at least one and
        // not exactly one.
        EXPECT_GE(counter->seen, 1);
        // Has to go before the next row, or its false would still hold back the hosts there.
        delete counter;  // leaves both hosts
    }
}

TEST_F(HostAttachments, ColorEraseFillsTheFrameUnderOrInsteadOfTheHostsDrawing)
{
    auto* under = new DotPane(PaneInfo('undr', window, 10, 10, 40, 40));
    auto* instead = new DotPane(PaneInfo('inst', window, 60, 10, 40, 40));
    const RGBColor teal{0, 0x8080, 0x8080};
    under->AddAttachment(new LColorEraseAttachment(teal));
    // The second argument is the answer to the host: false holds back DotPane's own drawing, while
    // the default used above lets it follow.
    instead->AddAttachment(new LColorEraseAttachment(teal, false));
    window->Show();
    Update(window);
    const RGB teal8{0, 0x80, 0x80}, black8{0, 0, 0}, white8{0xFF, 0xFF, 0xFF};
    EXPECT_EQ(PixelOf(window, 10 + 20, 10 + 20), teal8);
    EXPECT_EQ(PixelOf(window, 10 + 1, 10 + 1), black8);  // the host drew its dot over it
    EXPECT_EQ(PixelOf(window, 60 + 20, 10 + 20), teal8);
    EXPECT_EQ(PixelOf(window, 60 + 1, 10 + 1), teal8);  // no dot: the host did not draw
    EXPECT_EQ(instead->draws, 0);
    EXPECT_EQ(PixelOf(window, 55, 20), white8);  // nothing between them

    // The back colour the host had is put back.
    SetPort(window->GetMacPort());
    // Green tells the two colours apart: it is 0x8080 in teal and 0xFFFF in white, so a back
    // colour left behind by the attachment would show here.
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ(back.green, 0xFFFF);
}

TEST_F(HostAttachments, WindowThemeAttachmentErasesInTheBrushOfTheWindowsState)
{
    auto* theme = new LWindowThemeAttachment;
    window->AddAttachment(theme);
    new DotPane(PaneInfo('dot ', window, 10, 10, 40, 40));
    window->Show();
    window->Select();
    Update(window);
    const RGBColor active = theme->GetBackgroundColor(true), inactive = theme->GetBackgroundColor(false);
    // The two brushes must differ, or the pixel checks below could pass whichever one was used.
    ASSERT_FALSE(active.red == inactive.red && active.green == inactive.green);
    // The point 200, 150 lies outside the dot pane, which ends at 50, so it shows the window's
    // erased background. The shift brings a 16-bit component down to the 8 bits read back.
    EXPECT_EQ(PixelOf(window, 200, 150).r, active.red >> 8);
    EXPECT_EQ(PixelOf(window, 200, 150).g, active.green >> 8);

    // Behind another window it is inactive.
    auto* front = new LWindow(nullptr, R(400, 500, 500, 600), nullptr, kDocAttrs);
    front->Show();
    front->Select();
    EXPECT_FALSE(IsWindowActive(window->GetMacWindow()));
    window->Refresh();
    Update(window);
    EXPECT_EQ(PixelOf(window, 200, 150).r, inactive.red >> 8);
    ASSERT_EQ(qdtest::WritePortPNG(window->GetMacPort(), BuildPath("pp_window_theme.png")), noErr);
}

TEST_F(HostAttachments, BothComeFromStreamDataOntoTheDefaultAttachable)
{
    auto* pane = new DotPane(PaneInfo('dot ', window, 10, 10, 40, 40));
    // Four bytes of message, two one-byte flags, then red, green and blue as big-endian 16-bit
    // values: 0x12, 0x34 is read as red 0x1234 and 0x9A, 0xBC as blue 0x9ABC.
    const UInt8 eraseData[] = {0x00, 0x00, 0x03, 0x2B, 0x01, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // The stream constructors are given no host; they attach themselves to the default attachable,
    // a shared setting. It is switched to the window between the two and cleared afterwards, so
    // that nothing made later lands on either host.
    LAttachable::SetDefaultAttachable(pane);
    LDataStream erase(const_cast<UInt8*>(eraseData), sizeof eraseData);
    auto* eraser = new LColorEraseAttachment(&erase);
    LAttachable::SetDefaultAttachable(window);
    const UInt8 themeData[] = {0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x01, 0x00, 0x05, 0x00, 0x06};
    LDataStream themeStream(const_cast<UInt8*>(themeData), sizeof themeData);
    auto* theme = new LWindowThemeAttachment(&themeStream);
    LAttachable::SetDefaultAttachable(nullptr);
    EXPECT_TRUE(pane->HasAttachment(eraser));
    EXPECT_EQ(eraser->GetMessage(), msg_DrawOrPrint);
    EXPECT_EQ(eraser->GetBackColor().red, 0x1234);
    EXPECT_EQ(eraser->GetBackColor().blue, 0x9ABC);
    EXPECT_TRUE(window->HasAttachment(theme));
    EXPECT_EQ(theme->GetActiveBrush(), kThemeBrushModelessDialogBackgroundActive);
    EXPECT_EQ(theme->GetInactiveBrush(), kThemeBrushModelessDialogBackgroundInactive);

    // Too short: the read fails and nothing is attached.
    const UInt8 cut[] = {0x00, 0x00, 0x03, 0x2B, 0x01, 0x01, 0x12};
    // Seven bytes: the data ends after the first half of red.
    LDataStream cutStream(const_cast<UInt8*>(cut), sizeof cut);
    bool threw = false;
    try {
        delete new LColorEraseAttachment(&cutStream);
    } catch (...) {
        threw = true;
    }
    EXPECT_TRUE(threw);
}

}  // namespace
