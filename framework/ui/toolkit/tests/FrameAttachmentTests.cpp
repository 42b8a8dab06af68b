// Frames drawn in place of their hosts: each kind where the Part puts it (a well and an edit
// frame two pixels inside, a group at the edge), captions' texts wrapped inside, nothing of a
// host's own drawing, and the frame in the right place inside a scrolled view.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/UUI.h"

namespace toolkittests {
namespace {

using panetests::RGB;

class FrameAttachmentTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = MakeWindow(706);
        ASSERT_NE(window, nullptr);
        window->Activate();
        UUI::UpdatePort(window);
        pixels = qdtest::PortRGB(window->GetMacPort(), &width, &height);
    }
    std::vector<UInt8> pixels;  // the port after drawing, read once
    int width = 0, height = 0;
    Rect PortFrame(PaneIDT id)
    {
        Rect r{};
        LPane* pane = window->FindPaneByID(id);
        EXPECT_NE(pane, nullptr);
        if (pane)
            pane->CalcPortFrameRect(r);
        return r;
    }
    // Pixels that are neither white nor the window's background, inside r.
    int Inked(const Rect& r)
    {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                const RGB p = At(h, v);
                n += (p.r < 128 && p.g < 128 && p.b < 128);
            }
        return n;
    }
    static Rect Inset(Rect r, int by) { return Rect{SInt16(r.top + by), SInt16(r.left + by), SInt16(r.bottom - by), SInt16(r.right - by)}; }
    RGB At(int h, int v) const
    {
        if (h < 0 || v < 0 || h >= width || v >= height)
            return RGB{0, 0, 0};
        const UInt8* p = &pixels[size_t((v * width + h) * 3)];
        return RGB{p[0], p[1], p[2]};
    }
};

TEST_F(FrameAttachmentTest, TheAttachmentsAreReadFromTheLayout)
{
    for (PaneIDT id : {PaneIDT('Well'), PaneIDT('Edit'), PaneIDT('Grup'), PaneIDT('Pane'), PaneIDT('Mute')}) {
        LPane* pane = window->FindPaneByID(id);
        ASSERT_NE(pane, nullptr);
        const auto* list = pane->GetAttachmentsList();
        ASSERT_TRUE(list && list->GetCount() == 1);
        auto* frame = dynamic_cast<CFrameAttachment*>((*list)[1]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetDrawCaption(), id != 'Mute');
    }
}

TEST_F(FrameAttachmentTest, EditFrameSitsTwoPixelsInsideOnWhiteWithTheCaptionWrapped)
{
    const Rect r = PortFrame('Edit');
    const int mid = (r.top + r.bottom) / 2;
    const RGB ground = At(r.left + 10, r.top + 5);
    EXPECT_EQ(ground, (RGB{255, 255, 255}));
    EXPECT_NE(At(r.left + 2, mid), (RGB{255, 255, 255})) << "the frame's left edge";
    EXPECT_EQ(At(r.left + 1, mid), At(r.left - 2, mid)) << "nothing outside the inset rectangle";
    EXPECT_GT(Inked(Inset(r, 3)), 40) << "the caption's text";
    // Wrapped: ink on two lines of the box.
    const Rect top{SInt16(r.top + 3), SInt16(r.left + 3), SInt16(mid), SInt16(r.right - 3)};
    const Rect bottom{SInt16(mid), SInt16(r.left + 3), SInt16(r.bottom - 3), SInt16(r.right - 3)};
    EXPECT_GT(Inked(top), 10);
    EXPECT_GT(Inked(bottom), 10);
}

TEST_F(FrameAttachmentTest, WellIsInsetAndGroupUsesTheWholeFrameInAScrolledView)
{
    const Rect well = PortFrame('Well');
    const int wellMid = (well.top + well.bottom) / 2;
    EXPECT_NE(At(well.left + 2, wellMid), At(well.left + 1, wellMid)) << "the well starts 2 inside";

    const Rect group = PortFrame('Grup');
    const int mid = (group.top + group.bottom) / 2;
    const RGB background = At(group.left - 3, mid);
    EXPECT_NE(At(group.left, mid), background) << "the group's edge at the pane's port frame";
    EXPECT_EQ(At(group.left - 1, mid), background);
    EXPECT_GT(Inked(Rect{group.top, group.left, group.bottom, SInt16(group.left + 12)}), 0)
        << "the text box starts at the frame, not inside it";
}

TEST_F(FrameAttachmentTest, NoCaptionOrAClearFlagDrawsOnlyTheFrame)
{
    for (PaneIDT id : {PaneIDT('Pane'), PaneIDT('Mute')}) {
        const Rect r = PortFrame(id);
        EXPECT_EQ(Inked(Inset(r, 4)), 0) << "no text in " << id;
        EXPECT_NE(At(r.left + 2, (r.top + r.bottom) / 2), (RGB{255, 255, 255})) << "the frame of " << id;
    }
}

TEST_F(FrameAttachmentTest, Picture) { Screenshot("toolkit_frames.png"); }

}  // namespace
}  // namespace toolkittests
