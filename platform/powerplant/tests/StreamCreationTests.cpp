// Panes, views and windows made from their stream data: every field lands where it belongs,
// panes go into the default view, and short or damaged data throws before anything is left
// half attached.
#include "PPobTestSupport.h"

#include "platform/powerplant/LDataStream.h"

using namespace panetests;
using namespace ppobtests;

namespace {

// The base fixture's teardown runs last, after both defaults have been cleared.
class StreamCreation : public PaneTest {
protected:
    void TearDown() override
    {
        // Both defaults are class-wide, and the tests point them at objects on their own stack.
        // Those objects are gone by now, so the defaults are reset to keep a later test from
        // starting with them.
        LPane::SetDefaultView(nullptr);
        LCommander::SetDefaultCommander(nullptr);
        PaneTest::TearDown();
    }
};

// The stream works directly on the caller's buffer, so the bytes must outlive the stream and must
// not be resized while it is in use.
LDataStream StreamOf(Bytes& bytes)
{
    return LDataStream(bytes.b.data(), SInt32(bytes.b.size()));
}

TEST_F(StreamCreation, APaneReadsEveryFieldAndGoesIntoTheDefaultView)
{
    LView host(PaneInfo(1, nullptr, 0, 0, 400, 300), ViewInfo(400, 300, 10, 20));
    LPane::SetDefaultView(&host);
    // The value after the user constant 77 names the superview: 0xFFFFFFFF asks for the default
    // view, 0 in the next test means no superview, and another value such as 0x12345678 is refused
    // with paramErr. The last four flags are the left, top, right and bottom bindings.
    Bytes bytes = PaneData('Capt', 120, 16, 30, 40, true, false, 77, 0xFFFFFFFF, true, false, true, true);
    LDataStream stream = StreamOf(bytes);
    auto* pane = new LPane(&stream);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(pane->GetPaneID(), PaneIDT('Capt'));
    EXPECT_EQ(pane->GetSuperView(), &host);
    EXPECT_EQ(pane->GetUserCon(), 77);
    SDimension16 size;
    pane->GetFrameSize(size);
    EXPECT_EQ(size.width, 120);
    EXPECT_EQ(size.height, 16);
    Rect local;
    pane->CalcLocalFrameRect(local);
    EXPECT_EQ(local.left, 30);
    EXPECT_EQ(local.top, 40);
    SBooleanRect b;
    pane->GetFrameBinding(b);
    EXPECT_TRUE(b.left && !b.top && b.right && b.bottom);
    EXPECT_NE(pane->GetVisibleState(), triState_Off);
    EXPECT_EQ(pane->GetEnabledState(), triState_Off);
    EXPECT_EQ(host.FindPaneByID('Capt'), pane);
}

TEST_F(StreamCreation, AViewReadsItsImageScrollAndUnits)
{
    Bytes bytes = PaneData('View', 200, 100, 5, 6, true, true, 0, 0);
    // The numbers are image size, scroll position, scroll unit and a final 4. That 4 has no
    // expectation of its own; only the AtEnd check shows that it was consumed.
    bytes.add(ViewData(800, 600, 50, 70, 8, 16, 4));
    LDataStream stream = StreamOf(bytes);
    LView view(&stream);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(view.GetSuperView(), nullptr);
    SDimension32 image;
    view.GetImageSize(image);
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    SPoint32 scroll, unit;
    view.GetScrollPosition(scroll);
    view.GetScrollUnit(unit);
    EXPECT_EQ(scroll.h, 50);
    EXPECT_EQ(scroll.v, 70);
    EXPECT_EQ(unit.h, 8);
    EXPECT_EQ(unit.v, 16);
}

TEST_F(StreamCreation, ShortOrDamagedPaneDataThrowsAndLeavesTheViewEmpty)
{
    LView host(PaneInfo(1, nullptr, 0, 0, 400, 300), ViewInfo(400, 300));
    LPane::SetDefaultView(&host);
    Bytes full = PaneData('Capt', 10, 10, 0, 0);
    full.add(ViewData(10, 10));
    // The cuts run from no data at all to one missing byte. The last cut keeps the pane part whole
    // and fails in the view part, so whatever the pane part has already attached to the host must
    // be undone while the exception unwinds.
    for (size_t cut : {size_t(0), size_t(3), size_t(29), full.size() - 1}) {
        Bytes shortBytes;
        shortBytes.b.assign(full.b.begin(), full.b.begin() + long(cut));
        LDataStream stream = StreamOf(shortBytes);
        // The delete is reached only if the data is accepted; when the constructor throws, the
        // language frees the memory itself.
        EXPECT_EQ(CodeOf([&] { delete new LView(&stream); }), readErr) << cut;
        EXPECT_EQ(host.GetSubPanes().GetCount(), 0u) << cut;
    }
    // This data is complete, so the failure comes from the superview value alone and the code is
    // paramErr, not readErr.
    Bytes pointer = PaneData('Capt', 10, 10, 0, 0, true, true, 0, 0x12345678);
    LDataStream stream = StreamOf(pointer);
    EXPECT_EQ(CodeOf([&] { delete new LPane(&stream); }), paramErr);
    EXPECT_EQ(host.GetSubPanes().GetCount(), 0u);
}

TEST_F(StreamCreation, TheDefaultViewIsForgottenWhenItGoes)
{
    // Made on the heap so that it can be destroyed while the test is still there to look at the
    // default afterwards.
    auto* view = new LView(PaneInfo(1, nullptr, 0, 0, 40, 30), ViewInfo(40, 30));
    LPane::SetDefaultView(view);
    delete view;
    EXPECT_EQ(LPane::GetDefaultView(), nullptr);
}

class WindowStreams : public StreamCreation {
protected:
    // As a fixture member it outlives the resource file, which is a local of the test body.
    testsupport::TempRoot root;
};

TEST_F(WindowStreams, AWindowTakesItsBoundsAndTitleFromItsWINDAndItsRestFromTheStream)
{
    // Three templates: 300 is good, 301 ends after a rectangle and two more bytes, and 302 has its
    // bottom (50) above its top (100).
    ResourceFile file(root, {Rec('WIND', 300, WindData(60, 80, 360, 580, "Prefs", true, true)),
                             Rec('WIND', 301, Bytes().rect(0, 0, 10, 10).u16(0)),
                             Rec('WIND', 302, WindData(100, 100, 50, 200, "Upside down"))});
    ASSERT_NE(file.RefNum(), -1);
    LCommander top;
    LCommander::SetDefaultCommander(&top);

    Bytes bytes = WindowData(300, windLayer_Floating, windAttr_Regular | windAttr_TitleBar | windAttr_Enabled, 9);
    LDataStream stream = StreamOf(bytes);
    auto* window = new LWindow(&stream);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(window->GetPaneID(), 300);
    EXPECT_EQ(window->GetUserCon(), 9);
    EXPECT_EQ(window->GetSuperCommander(), &top);
    // The layer decides, whatever layer bits the attributes carry; the goAway flag adds the box.
    EXPECT_TRUE(window->HasAttribute(windAttr_Floating));
    EXPECT_FALSE(window->HasAttribute(windAttr_Regular));
    EXPECT_TRUE(window->HasAttribute(windAttr_CloseBox));
    EXPECT_EQ(window->GetWindowClassOf(), kFloatingWindowClass);
    // The template's visible flag is remembered but not acted on, so construction alone never puts
    // the window on screen.
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->GetVisibleWhenMade());
    Rect bounds;
    window->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds.top, 60);
    EXPECT_EQ(bounds.left, 80);
    EXPECT_EQ(bounds.bottom, 360);
    EXPECT_EQ(bounds.right, 580);
    SDimension16 frame;
    window->GetFrameSize(frame);
    // The frame follows from the bounds: 580 - 80 = 500 across and 360 - 60 = 300 down.
    EXPECT_EQ(frame.width, 500);
    EXPECT_EQ(frame.height, 300);
    Rect minMax;
    window->GetMinMaxSize(minMax);
    // These limits and the standard size below are not among the arguments above; they are what
    // WindowData writes by itself, so a change there must be matched here.
    EXPECT_EQ(minMax.left, 100);
    EXPECT_EQ(minMax.top, 80);
    EXPECT_EQ(minMax.right, 1000);
    EXPECT_EQ(minMax.bottom, 800);
    SDimension16 standard;
    window->GetStandardSize(standard);
    EXPECT_EQ(standard.width, 640);
    EXPECT_EQ(standard.height, 480);
    Str255 title;
    window->GetDescriptor(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Prefs");
    EXPECT_EQ(LWindow::FindWindowByID(300), window);
    // The window must go before its commander, which is a local. This also empties the window list
    // and the subcommanders, the state that the loop below expects after each failure.
    delete window;
    EXPECT_EQ(top.GetSubCommanders().GetCount(), 0u);

    // Each case spoils one thing. A template that is too short gives the same code as a missing
    // one, and the short data names the good template 300 so that only the stream can be at fault.
    const struct {
        const char* what;
        Bytes bytes;
        ExceptionCode code;
    } damaged[] = {
        {"no such WIND", WindowData(999, windLayer_Regular, 0), resNotFound},
        {"short WIND", WindowData(301, windLayer_Regular, 0), resNotFound},
        {"unknown layer", WindowData(300, 7, 0), paramErr},
        {"upside-down bounds", WindowData(302, windLayer_Regular, 0), paramErr},
        {"short data", Bytes().u16(300).u16(windLayer_Regular).u16(0), readErr},
    };
    for (const auto& c : damaged) {
        // StreamOf needs bytes it may modify, and the case is const, so each round works on a
        // copy.
        Bytes b = c.bytes;
        LDataStream s = StreamOf(b);
        EXPECT_EQ(CodeOf([&] { delete new LWindow(&s); }), c.code) << c.what;
        EXPECT_EQ(GetWindowList(), nullptr) << c.what;
        EXPECT_EQ(top.GetSubCommanders().GetCount(), 0u) << c.what;
    }
}

}  // namespace
