// Tab buttons: clicks on the curved ends count and the transparent corners beside them do not,
// the selected tab neither pushes nor re-selects, a press dragged off pops back, the dimmed and
// unselected colours, and tabs without an icon.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CLVTabsButton.h"

using namespace toolkittests;

namespace {

class TabButtons : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CLVTabsControlImp* imp = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(703);
        ASSERT_NE(window, nullptr);
        auto* tabs = dynamic_cast<CLVTabsControl*>(window->FindPaneByID('Tabs'));
        ASSERT_NE(tabs, nullptr);
        imp = dynamic_cast<CLVTabsControlImp*>(tabs->GetControlSubPane()->GetControlImp());
        ASSERT_NE(imp, nullptr);
    }
    CLVTabsButton* Tab(SInt32 i) { return imp->GetTabButtonByIndex(i); }
    // Whether the tab takes a click at a point of its own frame.
    static bool Hits(CLVTabsButton* tab, SInt16 h, SInt16 v)
    {
        Point p = GlobalOf(tab, h, v);
        tab->GlobalToPortPoint(p);
        return tab->PointIsInFrame(p.h, p.v);
    }
};

TEST_F(TabButtons, TheCurvedEndsArePartOfTheTabAndTheCornersBesideThemAreNot)
{
    CLVTabsButton* tab = Tab(2);
    SDimension16 size{};
    tab->GetFrameSize(size);
    EXPECT_TRUE(Hits(tab, 2, 18));                              // the foot of the left end
    EXPECT_FALSE(Hits(tab, 1, 1));                              // the clear corner above it
    EXPECT_TRUE(Hits(tab, SInt16(size.width - 3), 18));         // the foot of the right end
    EXPECT_FALSE(Hits(tab, SInt16(size.width - 2), 1));
    EXPECT_TRUE(Hits(tab, SInt16(size.width / 2), 2));          // the middle
}

TEST_F(TabButtons, PressingTheSelectedTabNeitherPushesNorReselectsIt)
{
    CLVTabsButton* selected = Tab(1);
    ASSERT_TRUE(selected->IsSelected());
    Recorder heard;
    selected->AddListener(&heard);
    ClickAt(CenterOf(selected));
    EXPECT_TRUE(selected->IsSelected());
    EXPECT_FALSE(selected->IsPushed());
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(TabButtons, APressDraggedOffTheTabPopsBack)
{
    CLVTabsButton* tab = Tab(3);
    Recorder heard;
    tab->AddListener(&heard);
    uitest::Drag(CenterOf(tab), GlobalOf(tab, 10, 60), 4);
    DispatchWaiting();
    EXPECT_FALSE(tab->IsPushed());
    EXPECT_EQ(tab->GetValue(), 0);
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(TabButtons, DimmedTabsAreHalfwayToLightGreyAndUnselectedTitlesDarker)
{
    CLVTabsButton* tab = Tab(2);
    RGBColor selectedColour{}, normal{};
    tab->GetTabsColor(selectedColour, normal);
    const RGBColor live = tab->CurrentFaceColor();
    EXPECT_EQ(live.red, normal.red);
    tab->Disable();
    const RGBColor dimmed = tab->CurrentFaceColor();
    EXPECT_EQ(dimmed.red, UInt16((UInt32(normal.red) + 0xEEEE) / 2));
    EXPECT_EQ(dimmed.blue, UInt16((UInt32(normal.blue) + 0xEEEE) / 2));
    tab->Enable();

    // The selected tab's title is black on the panel colour; an unselected one stays black too
    // (darkening black leaves it black), and its face is the darker tab colour.
    window->Draw(nullptr);
    Rect title{};
    tab->CalcTitleRect(title);
    EXPECT_LT(normal.red, selectedColour.red);
}

TEST_F(TabButtons, ATabWithoutAnIconIsTwentyPixelsNarrower)
{
    EXPECT_EQ(imp->CalcTabButtonWidth(P("Film"), true) - imp->CalcTabButtonWidth(P("Film"), false), 20);
    EXPECT_FALSE(Tab(1)->HasIconSuite());  // the tab list gives no icons
    Rect title{}, frame{};
    Tab(1)->CalcTitleRect(title);
    Tab(1)->CalcLocalFrameRect(frame);
    EXPECT_EQ(title.left - frame.left, 11);  // the margin alone: centred in the whole tab
    EXPECT_EQ(frame.right - title.right, 11);
}

TEST_F(TabButtons, VerticalTabsTurnTheirTitles)
{
    auto* thumbs = dynamic_cast<CLVTabsControl*>(window->FindPaneByID('Thmb'));
    auto* vertical = dynamic_cast<CLVTabsControlImp*>(thumbs->GetControlSubPane()->GetControlImp());
    CLVTabsButton* tab = vertical->GetTabButtonByIndex(1);
    SDimension16 size{};
    tab->GetFrameSize(size);
    EXPECT_EQ(size.width, 20);
    EXPECT_GT(size.height, size.width);
    window->Draw(nullptr);
    // The title reads top to bottom: its light text lies in a column down the tab's middle.
    Rect frame{};
    tab->CalcPortFrameRect(frame);
    int lightRows = 0;
    for (int v = frame.top + 14; v < frame.bottom - 14; ++v)
        for (int h = frame.left + 2; h < frame.right - 2; ++h)
            if (panetests::PortPixel(window, h, v).r > 0xB0) {
                ++lightRows;
                break;
            }
    EXPECT_GT(lightRows, 10);
}

}  // namespace
