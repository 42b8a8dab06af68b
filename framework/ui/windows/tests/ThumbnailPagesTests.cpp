// The thumbnail pages in a headless window: the layout of the cells and the fitting of each image
// view, numbers running on from page to page, focus and check boxes over the pages (the 32-bit
// check mask included), the per-thumbnail values, clicks delivered through the event loop, the
// mode without check boxes, and the end of the pages.
#include "ThumbnailPagesFixture.h"

namespace {

using namespace pagetest;

std::string Str(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

using ThumbnailPages = ThumbnailPageTest;

TEST_F(ThumbnailPages, CellsArePortraitAndCentredInThePage)
{
    struct Case {
        SInt16 width, height;
        UInt32 rows, columns;
        const char* first;
        const char* last;
        const char* best;  // the block of cells the layout makes in that area
    };
    const Case cases[] = {
        {640, 460, 2, 3, "44,0,228,230", "412,230,596,460", "552x460"},
        {640, 460, 2, 2, "136,0,320,230", "320,230,504,460", "368x460"},
        {640, 460, 3, 4, "76,0,198,153", "442,306,564,459", "488x459"},
        {300, 1000, 1, 1, "0,312,300,687", "0,312,300,687", "300x375"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        CThumbnailListView* page = MakePage(c.rows, c.columns, 1, 0, 1, R(0, 0, c.height, c.width));
        EXPECT_EQ(Str(CellOf(page, 1).frame), c.first);
        EXPECT_EQ(Str(CellOf(page, long(c.rows * c.columns)).frame), c.last);
        SInt16 w = c.width, h = c.height;
        CThumbnailListView::CalcBestThumbnailViewFrameSize(c.rows, c.columns, w, h);
        EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), c.best);
        delete page;
    }
    // No rows: no cells and no room for a thumbnail.
    CThumbnailListView* none = MakePage(0, 3);
    SThumbnail cell;
    EXPECT_FALSE(none->GetThumbnailInfo(1, cell));
    EXPECT_EQ(none->AddThumbnail(Picture(100, 100), true), 0u);
    EXPECT_TRUE(none->IsFull());

    // The page follows its panel: the cells are laid out again and the views and boxes move.
    CThumbnailListView* page = MakePage(2, 3, 1, 1, 1, R(0, 0, 460, 640));
    Fill(page, 2);
    page->ResizeFrameBy(-40, -60, false);
    EXPECT_EQ(Str(CellOf(page, 1).frame), "60,0,220,200");
    EXPECT_EQ(Str(InPage(page, CellOf(page, 2).checkBox)), "291,172,329,190");

    long top, left, bottom, right;
    CThumbnailListView::GetViewMargin(top, left, bottom, right, 4);
    EXPECT_EQ(Str(Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}), "6,36,6,35");
    CThumbnailListView::GetViewMargin(top, left, bottom, right, 6);
    EXPECT_EQ(left + right + top + bottom, 59 + 59 + 10 + 9);
    CThumbnailListView::GetViewMargin(top, left, bottom, right, 12);
    EXPECT_EQ(left + right + top + bottom, 29 + 29 + 14 + 13);
}

TEST_F(ThumbnailPages, EachImageViewFitsItsCellByTheImagesProportions)
{
    // Cells of 184 x 230 with margins 12 and 10: a box of 158 x 191 above the check box.
    CThumbnailListView* page = MakePage(2, 3, 1);
    struct Case {
        SInt16 width, height;
        long rotation;
        const char* view;
    };
    const Case cases[] = {
        {360, 240, 0, "56,53,214,158"},    // landscape: as wide as the box
        {360, 240, 3, "71,10,198,201"},    // turned a quarter: as high as the box
        {240, 360, 1, "56,53,214,158"},
        {1000, 100, 0, "56,98,214,113"},   // a panorama
        {100, 1000, 0, "125,10,144,201"},
        {0, 240, 0, "135,105,135,105"},    // an empty image: no view, no division by 0
        {240, 0, 0, "135,105,135,105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " r" + std::to_string(c.rotation));
        CThumbnailListView* one = MakePage(2, 3, 1, 0);
        ASSERT_EQ(one->AddThumbnail(Picture(c.width, c.height, c.rotation), false), 1u);
        const SThumbnail cell = CellOf(one, 1);
        EXPECT_EQ(Str(InPage(one, cell.view)), c.view);
        EXPECT_EQ(cell.view->GetRotate(), c.rotation);
        EXPECT_EQ(Str(InPage(one, cell.checkBox)), "127,202,165,220");
        delete one;
    }
    // Cells smaller than their margins: the view shrinks to nothing.
    CThumbnailListView* tiny = MakePage(1, 1, 1, 0, 1, R(0, 0, 40, 40));
    ASSERT_EQ(tiny->AddThumbnail(Picture(360, 240), false), 1u);
    const Rect shrunk = InPage(tiny, CellOf(tiny, 1).view);
    EXPECT_EQ(shrunk.right - shrunk.left, 0);
    EXPECT_EQ(shrunk.bottom - shrunk.top, 0);
    (void)page;
}

TEST_F(ThumbnailPages, NumbersRunOnFromPageToPage)
{
    EXPECT_EQ(CThumbnailListView::GetImageCount(), 0);
    EXPECT_EQ(CThumbnailListView::GetCurrentListView(), nullptr);
    EXPECT_TRUE(CThumbnailListView::IsAllSelected());
    EXPECT_TRUE(CThumbnailListView::IsNonSelected());

    CThumbnailListView* first = MakePage(2, 3, 1);
    Fill(first, 6);
    EXPECT_TRUE(first->IsFull());
    EXPECT_EQ(first->AddThumbnail(Picture(10, 10), false), 0u) << "a full page takes no more";
    EXPECT_EQ(first->AddThumbnail(nullptr, false), 0u);
    CThumbnailListView* second = MakePage(2, 3);
    Fill(second, 6);
    CThumbnailListView* unbound = MakePage(2, 3, 0, 0);
    Fill(unbound, 2);
    EXPECT_EQ(CThumbnailListView::GetImageCount(), 12) << "the unbound page is not in the list";
    CThumbnailListView* third = MakePage(2, 3);
    ASSERT_EQ(third->AddThumbnail(Picture(360, 240), false), 1u);
    EXPECT_EQ(CellOf(third, 1).number, 13);
    EXPECT_EQ(CellOf(second, 1).number, 7);
    EXPECT_EQ(CellOf(unbound, 1).number, 13) << "numbered on from the bound pages it was made after";
    EXPECT_EQ(CThumbnailListView::GetCurrentListView(), third);

    // The list by position, and a view's position.
    SThumbnail cell;
    CThumbnailListView* page = nullptr;
    ASSERT_TRUE(CThumbnailListView::GetIndThumbnail(8, cell, &page));
    EXPECT_EQ(page, second);
    EXPECT_EQ(cell.number, 8);
    EXPECT_EQ(cell.image, CellOf(second, 2).image);
    EXPECT_FALSE(CThumbnailListView::GetIndThumbnail(14, cell, nullptr));
    EXPECT_FALSE(CThumbnailListView::GetIndThumbnail(0, cell, nullptr));
    EXPECT_EQ(CThumbnailListView::GetThumbnailViewToIndex(CellOf(third, 1).view), 13);
    EXPECT_EQ(CThumbnailListView::GetThumbnailViewToIndex(CellOf(unbound, 1).view), 0);
    EXPECT_EQ(CThumbnailListView::GetThumbnailViewToIndex(nullptr), 0);
    // An empty cell of a page.
    ASSERT_TRUE(third->GetThumbnailInfo(2, cell));
    EXPECT_EQ(cell.image, nullptr);
    EXPECT_EQ(cell.number, 0);
    EXPECT_FALSE(third->GetThumbnailInfo(7, cell));
}

TEST_F(ThumbnailPages, OneThumbnailOfAllPagesHasTheFocus)
{
    CThumbnailListView* first = MakePage(2, 3, 1);
    Fill(first, 6);
    CThumbnailListView* second = MakePage(2, 3);
    Fill(second, 3);
    EXPECT_EQ(CThumbnailListView::GetFocus(), 0);

    CThumbnailListView::SetFocus(8, true);
    EXPECT_EQ(m_listener.Sequence(), "TFCi8 TFCd8");
    EXPECT_EQ(CThumbnailListView::GetFocus(), 8);
    EXPECT_TRUE(second->IsFocus(2));
    EXPECT_EQ(CImageView::GetFocusImageView(), CellOf(second, 2).view);

    m_listener.heard.clear();
    CThumbnailListView::SetFocus(3, true);
    EXPECT_EQ(m_listener.Sequence(), "TFCi3 TFCd3");
    EXPECT_FALSE(second->IsFocus(2));
    EXPECT_TRUE(first->IsFocus(3));
    EXPECT_EQ(first->FindFocus(), 3);
    SThumbnail cell;
    CThumbnailListView* page = nullptr;
    ASSERT_TRUE(CThumbnailListView::GetFocusedThumbnail(cell, &page));
    EXPECT_EQ(page, first);
    EXPECT_EQ(cell.number, 3);

    // The same again, a number of no thumbnail, an empty cell's number 0: nothing moves.
    m_listener.heard.clear();
    CThumbnailListView::SetFocus(3, true);
    CThumbnailListView::SetFocus(0, true);
    EXPECT_EQ(m_listener.Sequence(), "");
    EXPECT_EQ(CThumbnailListView::GetFocus(), 3);
    EXPECT_FALSE(second->IsFocus(5)) << "empty cells are never focused";

    // A page's own focus: a cell that gains it tells, one that has it does not.
    second->Focus(1, true);
    second->Focus(1, true);
    second->Focus(9, true);
    EXPECT_EQ(m_listener.Sequence(), "TFCd7");
    CThumbnailListView::SetFocus(3, false);
    EXPECT_FALSE(first->IsFocus(3));
}

TEST_F(ThumbnailPages, CheckStatesOfThePagesAndTheirMask)
{
    // Five pages of eight: 40 thumbnails, more than the mask has bits.
    std::vector<CThumbnailListView*> pages;
    for (int p = 0; p < 5; ++p) {
        pages.push_back(MakePage(2, 4, p == 0 ? 1 : 0));
        Fill(pages.back(), 8);
    }
    EXPECT_TRUE(CThumbnailListView::IsNonSelected());
    CThumbnailListView::SetSelect(2, true);
    CThumbnailListView::SetSelect(9, true);   // the second page's first
    CThumbnailListView::SetSelect(32, true);
    CThumbnailListView::SetSelect(41, true);  // none: nothing happens
    EXPECT_EQ(m_listener.Sequence(), "TCBx TCBx TCBx");
    EXPECT_TRUE(pages[1]->GetCheck(1));
    EXPECT_FALSE(pages[1]->GetCheck(2));
    EXPECT_EQ(CThumbnailListView::IsSelect(9), 1);
    EXPECT_EQ(CThumbnailListView::IsSelect(41), 0);
    EXPECT_FALSE(CThumbnailListView::IsNonSelected());
    EXPECT_FALSE(CThumbnailListView::IsAllSelected());
    EXPECT_EQ(CThumbnailListView::GetThumbnailCheckState(), (1u << 1) | (1u << 8) | (1u << 31));

    // Thumbnail 33 has no bit: checked, it does not show as thumbnail 1, and a mask leaves it.
    CThumbnailListView::SetSelect(33, true);
    EXPECT_EQ(CThumbnailListView::GetThumbnailCheckState() & 1u, 0u);
    CThumbnailListView::SetThumbnailCheckState(0x1u);
    EXPECT_EQ(CThumbnailListView::IsSelect(1), 1);
    EXPECT_EQ(CThumbnailListView::IsSelect(2), 0);
    EXPECT_EQ(CThumbnailListView::IsSelect(32), 0);
    EXPECT_EQ(CThumbnailListView::IsSelect(33), 1);
    CThumbnailListView::SetThumbnailCheckState(0);
    EXPECT_EQ(CThumbnailListView::IsSelect(33), 1);

    CThumbnailListView::SetSelectAll(true);
    EXPECT_TRUE(CThumbnailListView::IsAllSelected());
    EXPECT_EQ(CThumbnailListView::GetThumbnailCheckState(), 0xFFFFFFFFu);
    pages[4]->SetCheckAll(false);
    EXPECT_FALSE(CThumbnailListView::IsAllSelected());
    pages[4]->SetCheck(1, true);
    EXPECT_TRUE(pages[4]->GetCheck(1));
    EXPECT_FALSE(pages[4]->GetCheck(9));

    // The checked images, each with its view's crop stored in it.
    TArray<CImage*> images;
    CThumbnailListView::GetAllImage(images, true);
    EXPECT_EQ(images.GetCount(), 33u);
    CImage* last = CellOf(pages[4], 8).image;
    last->SetSelectInfo(TRect<double>(1, 2, 3, 4));
    images.RemoveAllItems();
    CThumbnailListView::GetAllImage(images, false);
    EXPECT_EQ(images.GetCount(), 40u);
    EXPECT_TRUE(last->GetSelectInfo().IsEmpty()) << "the view has no crop";
}

TEST_F(ThumbnailPages, ValuesAndItemsKeptPerThumbnail)
{
    CThumbnailListView* first = MakePage(2, 2, 1);
    Fill(first, 4);
    CThumbnailListView* second = MakePage(2, 2);
    Fill(second, 4);
    const CImageValue width(2.5, 200, CImageValue::kInches), height(1.5, 200, CImageValue::kInches);

    // Position 0 without a focused thumbnail stores nothing.
    CThumbnailListView::SetImageValue(width, height, 0);
    CImageValue w, h;
    EXPECT_FALSE(CThumbnailListView::GetImageValue(w, h, 0));
    for (long n = 1; n <= 8; ++n) {
        ASSERT_TRUE(CThumbnailListView::GetImageValue(w, h, n));
        EXPECT_EQ(w.in, 0.0) << n;
    }
    // Position 5 on pages of four: the second page's first only.
    CThumbnailListView::SetImageValue(width, height, 5);
    for (long n = 1; n <= 8; ++n) {
        ASSERT_TRUE(CThumbnailListView::GetImageValue(w, h, n));
        EXPECT_EQ(w.in, n == 5 ? 2.5 : 0.0) << n;
    }
    EXPECT_EQ(CellOf(second, 1).heightValue.px, 300.0);
    EXPECT_FALSE(CThumbnailListView::GetImageValue(w, h, 9));
    // Position 0 with a focused thumbnail.
    CThumbnailListView::SetFocus(2, true);
    CThumbnailListView::SetImageValue(height, width, 0);
    EXPECT_EQ(CellOf(first, 2).widthValue.in, 1.5);

    CImage* image = CellOf(second, 3).image;
    CThumbnailListView::SetCurrentItemID(4, 0, image);
    CThumbnailListView::SetCurrentItemID(0, 9, image);
    UInt32 purpose = 0, output = 0;
    ASSERT_TRUE(CThumbnailListView::GetCurrentItemID(&purpose, &output, image));
    EXPECT_EQ(purpose, 4u);
    EXPECT_EQ(output, 9u);
    EXPECT_FALSE(CThumbnailListView::GetCurrentItemID(&purpose, nullptr, Picture(1, 1)));
}

class ClickedPages : public ThumbnailPageTest {
protected:
    void SetUp() override
    {
        ThumbnailPageTest::SetUp();
        m_first = MakePage(2, 3, 1);
        Fill(m_first, 6);
        m_first->Hide();  // a page behind the second's tab
        m_second = MakePage(2, 3);
        Fill(m_second, 4);
        ShowWindow();
        m_listener.heard.clear();
    }
    // A point of a cell of the second page inside its frame, beside its image view.
    Point BesideView(long index)
    {
        const Rect view = InPage(m_second, CellOf(m_second, index).view);
        return Global(m_second, SInt16(view.left - 4), SInt16((view.top + view.bottom) / 2));
    }
    Point InView(long index)
    {
        const Rect view = InPage(m_second, CellOf(m_second, index).view);
        return Global(m_second, SInt16((view.left + view.right) / 2), SInt16((view.top + view.bottom) / 2));
    }

    CThumbnailListView* m_first = nullptr;
    CThumbnailListView* m_second = nullptr;
};

TEST_F(ClickedPages, AClickMovesTheFocusAcrossPages)
{
    CThumbnailListView::SetFocus(2, true);  // on the hidden first page
    m_listener.heard.clear();
    ClickAt(BesideView(3));
    EXPECT_EQ(m_listener.Sequence(), "TFCi9 TFCd9");
    for (const Heard& h : m_listener.heard)
        EXPECT_FALSE(h.inView) << "the click was beside the view";
    EXPECT_FALSE(m_first->IsFocus(2));
    EXPECT_EQ(CThumbnailListView::GetFocus(), 9);
    EXPECT_FALSE(CThumbnailListView::WasViewClicked()) << "cleared after the click";

    // In the image view: the focus moves and the view takes the click (it starts a crop).
    m_listener.heard.clear();
    ClickAt(InView(1));
    EXPECT_EQ(m_listener.Sequence(), "TFCi7 TFCd7");
    EXPECT_TRUE(m_listener.heard.back().inView);

    // A click on the focused thumbnail, and one on the ground between cells: no focus change.
    m_listener.heard.clear();
    LPane::ResetClickCount();  // not a double click
    ClickAt(InView(1));
    ClickAt(Global(m_second, 10, 10));
    EXPECT_EQ(m_listener.Sequence(), "");
}

TEST_F(ClickedPages, ACheckBoxClickTogglesTheBoxOnly)
{
    const Rect box = InPage(m_second, CellOf(m_second, 2).checkBox);
    ClickAt(Global(m_second, SInt16(box.left + 8), SInt16((box.top + box.bottom) / 2)));
    EXPECT_EQ(m_listener.Sequence(), "TCBx");
    EXPECT_EQ(m_listener.heard.at(0).value, 1);
    EXPECT_EQ(CThumbnailListView::GetFocus(), 0);
    EXPECT_EQ(CThumbnailListView::IsSelect(8), 1);
}

TEST_F(ClickedPages, ADoubleClickTellsItAndALockedPageKeepsItsFocus)
{
    struct ViewClicks : LListener {
        int count = 0;
        void ListenToMessage(MessageT inMessage, void*) override { count += inMessage == kMsgCropViewClicked; }
    } viewClicks;
    CellOf(m_second, 4).view->AddListener(&viewClicks);
    m_second->DisableSelChange();
    DoubleClickAt(InView(4));
    EXPECT_EQ(m_listener.Sequence(), "TFDc");
    EXPECT_EQ(viewClicks.count, 0) << "the view does not see clicks on an unfocused thumbnail of a locked page";
    EXPECT_FALSE(m_second->IsFocus(4));

    m_listener.heard.clear();
    LPane::ResetClickCount();
    m_second->EnableSelChange();
    m_second->EnableSelChange();  // never below 0
    DoubleClickAt(InView(4));
    EXPECT_EQ(m_listener.Sequence(), "TFCi10 TFCd10 TFDc") << "the second click finds it focused";
    EXPECT_EQ(viewClicks.count, 2);
}

TEST_F(ThumbnailPages, AnUnboundPageMovesItsOwnFocus)
{
    CThumbnailListView* zoom = MakePage(1, 1, 1, 0);
    Fill(zoom, 1);
    ShowWindow();
    m_listener.heard.clear();
    const Rect view = InPage(zoom, CellOf(zoom, 1).view);
    ClickAt(Global(zoom, SInt16(view.left + 5), SInt16(view.top + 5)));
    EXPECT_EQ(m_listener.Sequence(), "TFCi1 TFCd1");
    EXPECT_TRUE(zoom->IsFocus(1));
    EXPECT_EQ(CThumbnailListView::GetFocus(), 0) << "not in the list";
}

TEST_F(ThumbnailPages, WithoutCheckBoxesEveryThumbnailIsCheckedOnce)
{
    CThumbnailListView* before = MakePage(2, 3, 1);
    Fill(before, 2);
    // The window of the hidden interface makes its page without check boxes and focus.
    CThumbnailListView* page = MakePage(2, 3, 0, 1, 0);
    EXPECT_TRUE(CThumbnailListView::IsCheckButtonOffMode());
    EXPECT_TRUE(CThumbnailListView::IsFocusOffMode());
    EXPECT_EQ(m_listener.Count(kMsgThumbnailCheckBox), 2u) << "the boxes there are set on when the mode comes";
    Fill(page, 3);
    EXPECT_TRUE(CThumbnailListView::IsAllSelected()) << "new thumbnails come checked";
    ShowWindow();
    DrawWindow();
    DrawWindow();
    EXPECT_EQ(m_listener.Count(kMsgThumbnailCheckBox), 2u) << "drawing sets nothing";
    for (long i = 1; i <= 3; ++i)
        EXPECT_FALSE(CellOf(page, i).checkBox->IsVisible());
    EXPECT_TRUE(CellOf(page, 1).view->IsVisible());

    // A click where the box would be counts as a click on the thumbnail.
    before->Hide();
    m_listener.heard.clear();
    const Rect box = InPage(page, CellOf(page, 2).checkBox);
    ClickAt(Global(page, SInt16(box.left + 8), SInt16((box.top + box.bottom) / 2)));
    EXPECT_EQ(m_listener.Sequence(), "TFCi4 TFCd4");
}

// An image that counts its deletions.
class CountedImage : public CImage {
public:
    explicit CountedImage(int& deleted) : CImage(Rect{0, 0, 24, 36}, 200, 8, 3, 0, kImageReflective, 0), mDeleted(deleted) {}
    ~CountedImage() override { ++mDeleted; }

private:
    int& mDeleted;
};

TEST_F(ThumbnailPages, CleanupEndsEveryBoundPageWithItsImagesWhenAsked)
{
    int deleted = 0;
    CThumbnailListView* first = MakePage(1, 2, 1);
    CThumbnailListView* unbound = MakePage(1, 2, 1, 0);
    MakePage(1, 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE((i < 2 ? first : CThumbnailListView::GetCurrentListView())->AddThumbnail(new CountedImage(deleted), false), 0u);
    CThumbnailListView::Cleanup(true);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(CThumbnailListView::GetListViews().GetCount(), 0u);
    EXPECT_EQ(m_window->GetSubPanes().GetCount(), 1u) << "the unbound page stays";
    EXPECT_EQ(m_window->GetSubPanes()[1], unbound);
}

} // namespace
