// How a thumbnail page draws: the grey ground (empty cells too), each frame in its light colour
// with rounded corners, the soft shadow below and right of it, the blue band of the focused one,
// and what a dimmed page and the focus-off mode leave out. Pixels are read back from the
// headless window; the page is written to build/test-output/thumbnail-page-frames.png.
#include "ThumbnailPagesFixture.h"

#include "platform/powerplant/UGAColorRamp.h"

#include <filesystem>

namespace {

using namespace pagetest;

constexpr UInt8 kGround = 0xAA;  // gray-ramp colour 5
constexpr UInt8 kFrame = 0xDD;

// A page of 2 x 3 cells of 184 x 230 (the first at 44, 0), four thumbnails, the second focused.
// The first cell's frame shape spans 49, 3 to 221, 224.
class DrawnPage : public ThumbnailPageTest {
protected:
    void SetUp() override
    {
        ThumbnailPageTest::SetUp();
        m_page = MakePage(2, 3, 1);
        Fill(m_page, 4);
        CThumbnailListView::SetFocus(2, true);
        ShowWindow();
        DrawWindow();
    }
    // The same place in the second cell (184 further right).
    RGB InFocused(SInt16 h, SInt16 v) { return PixelAt(m_page, SInt16(h + 184), v); }
    static RGB Grey(UInt8 v) { return RGB{v, v, v}; }

    CThumbnailListView* m_page = nullptr;
};

TEST_F(DrawnPage, FramesCornersShadowsAndTheFocusBand)
{
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    ASSERT_EQ(qdtest::WritePortPNG(m_window->GetMacPort(), std::string(TEST_OUTPUT_DIR) + "/thumbnail-page-frames.png"),
              noErr);

    // The ground between cells and in the empty cells.
    EXPECT_EQ(PixelAt(m_page, 20, 100), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 320, 345), Grey(kGround)) << "the fifth cell is empty";
    // The frame: its colour beside the view and above the box; the view's white.
    EXPECT_EQ(PixelAt(m_page, 50, 100), Grey(kFrame));
    EXPECT_EQ(PixelAt(m_page, 135, 190), Grey(kFrame));
    EXPECT_EQ(PixelAt(m_page, 135, 100), Grey(0xFF));
    // Rounded: the corner's outer pixel is the ground, the corner piece's inside the frame.
    EXPECT_EQ(PixelAt(m_page, 49, 3), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 52, 6), Grey(kFrame));
    EXPECT_EQ(PixelAt(m_page, 218, 221), Grey(kFrame));
    // The shadow: two rows below and two columns right, the nearer darker, then the ground.
    const RGB below1 = PixelAt(m_page, 135, 224), below2 = PixelAt(m_page, 135, 225);
    EXPECT_LT(below1.r, below2.r);
    EXPECT_LT(below2.r, kGround);
    EXPECT_EQ(PixelAt(m_page, 135, 226), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 221, 100), below1);
    EXPECT_EQ(PixelAt(m_page, 222, 100), below2);
    EXPECT_EQ(PixelAt(m_page, 223, 100), Grey(kGround));
    // The bottom right corner's shadow continues the lines.
    EXPECT_LT(PixelAt(m_page, 219, 224).r, kGround);

    // The focused thumbnail: a blue band three pixels wide, the frame's colour inside it.
    for (SInt16 h : {49, 50, 51})
        EXPECT_EQ(InFocused(h, 100), (RGB{0, 0, 0xFF})) << h;
    EXPECT_EQ(InFocused(52, 100), Grey(kFrame));
    EXPECT_EQ(InFocused(135, 3), (RGB{0, 0, 0xFF}));
    const RGB corner = InFocused(50, 5);  // on the rounded edge: blue blended into the ground
    EXPECT_GT(corner.b, corner.r);
    // The check box shows its number under each thumbnail.
    EXPECT_TRUE(CellOf(m_page, 2).checkBox->IsVisible());
}

TEST_F(DrawnPage, ADimmedPageAndTheFocusOffModeLeaveTheirPartsOut)
{
    // Focus off: the focused thumbnail is drawn like the others.
    CThumbnailListView::SetFocusOffMode(true);
    DrawWindow();
    EXPECT_EQ(InFocused(50, 100), Grey(kFrame));
    EXPECT_LT(PixelAt(m_page, 135, 224).r, kGround) << "shadows stay";

    // A disabled page: no shadow lines, the corners plain.
    m_page->Disable();
    DrawWindow();
    EXPECT_EQ(PixelAt(m_page, 135, 224), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 221, 100), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 219, 224), Grey(kGround));
    EXPECT_EQ(PixelAt(m_page, 50, 100), Grey(kFrame));
}

} // namespace
