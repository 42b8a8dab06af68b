// Flat buttons: the hover bevel drawn once when the mouse comes in and once when it leaves, a
// move straight into another window, a click clearing the hover look, icon placement, colours,
// and the pushed face; with screenshots of each look.
#include "ToolkitTestSupport.h"

using namespace toolkittests;

namespace {

// A flat button that counts its drawing.
class CountingFlatButton : public CFlatButton {
public:
    // RegisterClass_ files the class under this ID, so 'fBut' panes in a window's layout are built
    // as counting buttons. The casts in SetUp depend on that.
    static constexpr ClassIDT class_ID = 'fBut';
    explicit CountingFlatButton(LStream* inStream) : CFlatButton(inStream) {}
    // Drawing in SetUp already counts here, so a test saves the value first and checks only the
    // difference.
    int draws = 0;

protected:
    // The base still paints after the count goes up, so one button can serve both the draw counts
    // and the pixel checks.
    void DrawSelf() override
    {
        ++draws;
        CFlatButton::DrawSelf();
    }
};

class FlatButtons : public ToolkitTest {
protected:
    std::unique_ptr<CIconDB> icons;
    CLVWindow* window = nullptr;
    CountingFlatButton* zoom = nullptr;
    CountingFlatButton* small = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // This has to come before MakeWindow, because the panes are created from the layout while
        // the window is being built.
        RegisterClass_(CountingFlatButton);
        icons = std::make_unique<CIconDB>('LVtk', layouts);
        const SInt32 ids[] = {17000, 17001, 17002};
        icons->RegisterIcons(3, ids);
        window = MakeWindow(704);
        ASSERT_NE(window, nullptr);
        zoom = dynamic_cast<CountingFlatButton*>(window->FindPaneByID('Zoom'));
        small = dynamic_cast<CountingFlatButton*>(window->FindPaneByID('Zsml'));
        ASSERT_TRUE(zoom && small);
        UIcons::SetIcon(window, 'Zoom', 17000);
        UIcons::SetIcon(window, 'Zsml', 17000);
        // The first full draw happens here, after the icons are set, so later counts hold only
        // what the mouse causes.
        window->Draw(nullptr);
    }
    void TearDown() override
    {
        // The base is torn down while the icon database still exists, and the database goes last.
        // SetUp builds them in the opposite order.
        ToolkitTest::TearDown();
        icons.reset();
    }
    // Moving the mouse alone changes no button: the hover is worked out during idle time, so each
    // move is followed by one idle pass.
    void MouseTo(Point global)
    {
        events_test::SetMouseLocation(global);
        IdleOnce();
    }
    CFlatButtonImp* ImpOf(CFlatButton* button) { return dynamic_cast<CFlatButtonImp*>(button->GetControlImp()); }
    // Offsets count from the top left of the button's frame in port coordinates. For the 40-pixel
    // button (0, 0) is the first pixel and (39, 39) the last.
    panetests::RGB At(CFlatButton* button, SInt16 h, SInt16 v)
    {
        Rect frame{};
        button->CalcPortFrameRect(frame);
        return panetests::PortPixel(window, frame.left + h, frame.top + v);
    }
};

TEST_F(FlatButtons, HoverDrawsTheBevelOnceInAndOnceOut)
{
    // The mouse starts on bare window, so the hover is off when the count is saved and the next
    // move is a real entry.
    MouseTo(GlobalOf(window, 200, 120));
    const int before = zoom->draws;
    MouseTo(CenterOf(zoom));
    EXPECT_TRUE(zoom->IsHovered());
    EXPECT_EQ(zoom->draws, before + 1);
    EXPECT_EQ(At(zoom, 0, 0), (panetests::RGB{0xFF, 0xFF, 0xFF}));  // the light edge
    EXPECT_EQ(At(zoom, 39, 39), (panetests::RGB{0x88, 0x88, 0x88}));  // the shadow edge
    EXPECT_EQ(At(zoom, 39, 0), (panetests::RGB{0xBB, 0xBB, 0xBB}));   // a corner
    Screenshot("toolkit_flat_button_hover.png");
    MouseTo(GlobalOf(zoom, 22, 22));  // still inside: nothing drawn
    EXPECT_EQ(zoom->draws, before + 1);
    MouseTo(GlobalOf(window, 200, 120));
    EXPECT_FALSE(zoom->IsHovered());
    EXPECT_EQ(zoom->draws, before + 2);
    // A move from one outside point to another must not draw either; only crossing the button's
    // edge does.
    MouseTo(GlobalOf(window, 210, 125));
    EXPECT_EQ(zoom->draws, before + 2);
    const panetests::RGB flat = At(zoom, 0, 0);
    // With the bevel these two corners were 0xFF and 0x88, so equal colours mean that both edges
    // are gone.
    EXPECT_EQ(flat, At(zoom, 39, 39));  // no bevel: flat on the background
    Screenshot("toolkit_flat_button_flat.png");
}

TEST_F(FlatButtons, MovingStraightIntoAnotherWindowClearsTheHover)
{
    MouseTo(CenterOf(zoom));
    ASSERT_TRUE(zoom->IsHovered());
    CLVWindow* palette = MakeWindow(701);  // floating: the button's window stays active
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(zoom->IsActive());
    // The mouse lands in the palette without an idle pass over the first window's background, so
    // the hover has to end although that window never sees the mouse outside the button.
    MouseTo(CenterOf(palette));
    EXPECT_FALSE(zoom->IsHovered());
}

TEST_F(FlatButtons, AClickClearsTheHoverUntilTheNextIdle)
{
    MouseTo(CenterOf(zoom));
    Recorder heard;
    zoom->AddListener(&heard);
    // The mouse stays over the button after the click, which is why a single idle pass is enough
    // to bring the hover back.
    ClickAt(CenterOf(zoom));
    EXPECT_EQ(heard.Count('Zoom'), 1u);
    EXPECT_FALSE(zoom->IsHovered());
    IdleOnce();
    EXPECT_TRUE(zoom->IsHovered());
}

TEST_F(FlatButtons, IconsSitCentredAtTheirSize)
{
    Rect frame{}, graphic{};
    zoom->CalcLocalFrameRect(frame);
    ImpOf(zoom)->CalcLocalGraphicRect(graphic);
    // A 32-pixel icon in a 40-pixel button leaves (40 - 32) / 2 = 4 on each side, hence edges at 4
    // and 36.
    EXPECT_EQ(graphic.left - frame.left, 4);
    EXPECT_EQ(graphic.top - frame.top, 4);
    EXPECT_EQ(graphic.right - frame.left, 36);
    EXPECT_EQ(graphic.bottom - frame.top, 36);
    small->CalcLocalFrameRect(frame);
    ImpOf(small)->CalcLocalGraphicRect(graphic);
    EXPECT_EQ(graphic.left - frame.left, 4);
    EXPECT_EQ(graphic.right - graphic.left, 16);
    EXPECT_NE(zoom->GetIcon(), nullptr);
    EXPECT_NE(zoom->GetHoverIcon(), nullptr);
    // Both buttons were given icon 17000, yet only the small one ends up with an alternate hover
    // icon.
    EXPECT_EQ(zoom->GetAltHoverIcon(), nullptr);
    EXPECT_NE(small->GetAltHoverIcon(), nullptr);
}

TEST_F(FlatButtons, ColoursAndMenuTags)
{
    // The odd starting values show that the call really writes the colour; the foreground may be
    // passed as null.
    RGBColor back{1, 2, 3};
    EXPECT_TRUE(ImpOf(zoom)->GetForeAndBackColors(nullptr, &back));
    EXPECT_EQ(back.red, 0xFFFF);
    EXPECT_EQ(back.blue, 0xFFFF);
    // 9 and -1 are values the calls must overwrite: the menu handle reports no data at all, the
    // menu value a two-byte zero.
    Size size = 9;
    MenuRef menu = nullptr;
    zoom->GetDataTag(0, kControlBevelButtonMenuHandleTag, sizeof menu, &menu, &size);
    EXPECT_EQ(size, 0);
    SInt16 value = -1;
    zoom->GetDataTag(0, kControlBevelButtonMenuValueTag, sizeof value, &value, &size);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(value, 0);
}

TEST_F(FlatButtons, ThePushedFaceIsSunkenAndShaded)
{
    // HotSpotAction draws at once and not through an update, so the window's port must be focused
    // first.
    window->FocusDraw();
    zoom->HotSpotAction(1, true, false);  // pressed, the mouse held inside
    EXPECT_EQ(At(zoom, 0, 0), (panetests::RGB{0x55, 0x55, 0x55}));
    EXPECT_EQ(At(zoom, 39, 39), (panetests::RGB{0x99, 0x99, 0x99}));
    // 255 * 0.6 is 153, or 0x99; the margin of 3 allows for rounding in the shading.
    const panetests::RGB face = At(zoom, 2, 20);  // the background darkened to 60 %
    EXPECT_NEAR(face.r, 0xFF * 0.6, 3);
    Screenshot("toolkit_flat_button_pushed.png");
    // The mouse is now reported outside after being inside, which ends the press before the
    // fixture goes away.
    zoom->HotSpotAction(1, false, true);
}

}  // namespace
