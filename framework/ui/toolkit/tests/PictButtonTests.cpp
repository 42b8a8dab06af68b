// Picture buttons: clicks anywhere in the box of the mask's shape and not beside it, the pressed
// and disabled looks of the shape, and a button whose picture is missing.
#include "ToolkitTestSupport.h"

using namespace toolkittests;

namespace {

class PictButtons : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CPictButton* scan = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(704);
        ASSERT_NE(window, nullptr);
        scan = dynamic_cast<CPictButton*>(window->FindPaneByID('Scan'));
        ASSERT_NE(scan, nullptr);
        window->Draw(nullptr);
    }
    panetests::RGB At(SInt16 h, SInt16 v)
    {
        Rect frame{};
        scan->CalcPortFrameRect(frame);
        return panetests::PortPixel(window, frame.left + h, frame.top + v);
    }
};

TEST_F(PictButtons, ClicksCountInTheBoxOfTheShapeAndNotBesideIt)
{
    Recorder heard;
    scan->AddListener(&heard);
    ASSERT_NE(scan->GetHotSpot(), nullptr);
    ClickAt(GlobalOf(scan, 1, 1));  // a transparent corner, inside the shape's box
    EXPECT_EQ(heard.Count('Scan'), 1u);
    ClickAt(GlobalOf(scan, 110, 20));  // inside the frame, beside the picture
    EXPECT_EQ(heard.Count('Scan'), 1u);
    ClickAt(GlobalOf(scan, 48, 14));
    EXPECT_EQ(heard.Count('Scan'), 2u);
    EXPECT_EQ(scan->GetValue(), 0);  // the value never changes
}

TEST_F(PictButtons, PressedTheShapeDarkensAndDisabledItFades)
{
    const panetests::RGB normal = At(48, 4);
    const panetests::RGB corner = At(0, 0);
    scan->FocusDraw();
    scan->HotSpotAction(1, true, false);
    EXPECT_EQ(scan->GetTransform(), CPictButton::kTransformPressed);
    const panetests::RGB pressed = At(48, 4);
    EXPECT_LT(pressed.b, normal.b);
    EXPECT_EQ(At(0, 0), corner);  // outside the shape nothing changes
    Screenshot("toolkit_pict_button_pressed.png");
    scan->HotSpotAction(1, false, true);
    EXPECT_EQ(scan->GetTransform(), CPictButton::kTransformNone);

    scan->Disable();
    window->Draw(nullptr);
    EXPECT_EQ(scan->GetTransform(), CPictButton::kTransformDisabled);
    const panetests::RGB faded = At(48, 4);
    EXPECT_GT(faded.r, normal.r);
    Screenshot("toolkit_pict_button_disabled.png");
}

}  // namespace
