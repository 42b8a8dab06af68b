// The titled group box: its regions where the tab, content and bottom band lie (an empty title
// gives a 60-pixel tab, a wide one a tab wider than the box), the colours drawn in them, the
// shadow while active, the faded box without it while inactive, and the title as its descriptor.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CSimpleView.h"
#include "framework/ui/toolkit/UUI.h"

namespace toolkittests {
namespace {

using panetests::RGB;

class GroupBoxTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        RegisterClassID_(CSimpleView, 'sVew');
        window = MakeWindow(710);
        ASSERT_NE(window, nullptr);
        window->Activate();
        UUI::UpdatePort(window);
    }
    CSimpleView* Box(PaneIDT id)
    {
        auto* box = dynamic_cast<CSimpleView*>(window->FindPaneByID(id));
        EXPECT_NE(box, nullptr);
        return box;
    }
    // A pixel of the port at a point local to the box.
    RGB At(CSimpleView* box, SInt16 h, SInt16 v)
    {
        Rect frame{};
        box->CalcPortFrameRect(frame);
        int w = 0, ht = 0;
        const std::vector<UInt8> rgb = qdtest::PortRGB(window->GetMacPort(), &w, &ht);
        const int x = frame.left + h, y = frame.top + v;
        const UInt8* p = &rgb[size_t((y * w + x) * 3)];
        return RGB{p[0], p[1], p[2]};
    }
    static bool In(RgnHandle rgn, const Rect& frame, SInt16 h, SInt16 v)
    {
        return PtInRgn(Point{SInt16(frame.top + v), SInt16(frame.left + h)}, rgn);
    }
};

TEST_F(GroupBoxTest, TheRegionsFollowTheFrameAndTheTitle)
{
    CSimpleView* box = Box('Grup');
    ASSERT_NE(box, nullptr);
    Rect frame{};
    box->CalcLocalFrameRect(frame);  // 220 x 140
    const SInt16 w = box->TabWidth();
    EXPECT_GT(w, 60);
    CSimpleView::Regions r = box->MakeRegions();
    // The tab: its rounded corner, its body and its end; the strip to the right end.
    EXPECT_FALSE(In(r.title, frame, 0, 0)) << "the rounded corner";
    EXPECT_TRUE(In(r.title, frame, 10, 2));
    EXPECT_TRUE(In(r.title, frame, SInt16(w - 2), 12));
    EXPECT_FALSE(In(r.title, frame, SInt16(w + 2), 12)) << "beside the tab above the strip";
    EXPECT_TRUE(In(r.title, frame, 200, 20)) << "the strip";
    EXPECT_FALSE(In(r.title, frame, 218, 20)) << "the shadow's room";
    EXPECT_TRUE(In(r.content, frame, 100, 24));
    EXPECT_TRUE(In(r.content, frame, 217, 100));
    EXPECT_FALSE(In(r.content, frame, 100, 132));
    EXPECT_TRUE(In(r.bottom, frame, 100, 134));
    EXPECT_FALSE(In(r.bottom, frame, 100, 138)) << "the shadow's room";
    EXPECT_FALSE(In(r.bottom, frame, 0, 137)) << "the rounded corner";
    for (RgnHandle h : {r.title, r.content, r.bottom})
        DisposeRgn(h);

    CSimpleView* empty = Box('Empt');
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->TabWidth(), 60);
    CSimpleView* wide = Box('Wide');
    ASSERT_NE(wide, nullptr);
    EXPECT_GT(wide->TabWidth(), 120) << "wider than the box";
    CSimpleView::Regions wr = wide->MakeRegions();
    Rect bounds{};
    GetRegionBounds(wr.content, &bounds);
    Rect wideFrame{};
    wide->CalcLocalFrameRect(wideFrame);
    EXPECT_EQ(bounds.right, wideFrame.right - 2) << "the content keeps the frame";
    for (RgnHandle h : {wr.title, wr.content, wr.bottom})
        DisposeRgn(h);
}

TEST_F(GroupBoxTest, ActiveBoxHasItsColoursAndShadowInactiveFades)
{
    CSimpleView* box = Box('Grup');
    ASSERT_NE(box, nullptr);
    Screenshot("toolkit_group_boxes_active.png");
    const RGB band = At(box, 200, 20);
    EXPECT_NEAR(band.r, 0x22, 2);
    EXPECT_NEAR(band.b, 0xAA, 2);
    EXPECT_EQ(At(box, 100, 80), (RGB{255, 255, 255})) << "white content";
    const RGB bottom = At(box, 100, 135);
    EXPECT_NEAR(bottom.b, 0xAA, 2);
    const RGB shadow = At(box, 219, 80);
    const RGB ground = At(box, 219, 5);  // beside the tab: no shadow reaches there
    EXPECT_LT(shadow.r + 10, ground.r) << "the shadow darkens the background";

    window->Deactivate();
    UUI::UpdatePort(window);
    Screenshot("toolkit_group_boxes_inactive.png");
    const RGB faded = At(box, 200, 20);
    EXPECT_GT(faded.r, band.r + 40) << "the band fades toward grey";
    EXPECT_EQ(At(box, 219, 80), At(box, 219, 5)) << "no shadow";
}

TEST_F(GroupBoxTest, TheTitleIsTheDescriptor)
{
    CSimpleView* box = Box('Grup');
    ASSERT_NE(box, nullptr);
    Str255 text = {0};
    box->GetDescriptor(text);
    EXPECT_EQ(Text(text), "Output Size");
    const SInt16 before = box->TabWidth();
    box->SetDescriptor(P("Scan Area and Output Size"));
    box->GetDescriptor(text);
    EXPECT_EQ(Text(text), "Scan Area and Output Size");
    EXPECT_GT(box->TabWidth(), before);
    box->SetDescriptor(nullptr);
    EXPECT_EQ(box->TabWidth(), 60);
}

}  // namespace
}  // namespace toolkittests
