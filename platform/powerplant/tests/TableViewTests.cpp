// The table view with its array storage, single selector and mono geometry: cells by click and
// by code, scrolling a cell into the frame, the key-scroll attachment, data that follows its
// cells, and the highlight seen in pixels.

#include "ViewTestSupport.h"

#include "platform/powerplant/LKeyScrollAttachment.h"
#include "platform/powerplant/LTableArrayStorage.h"
#include "platform/powerplant/LTableMonoGeometry.h"
#include "platform/powerplant/LTableSingleSelector.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/ui/Appearance.h"

#include <cstring>

using namespace viewtests;

namespace {

// The cell record of the driver's lists: a Str255 and a 32-bit value.
struct Item {
    Str255 text;
    SInt32 data;
};
static_assert(sizeof(Item) == 260);

// Paints each cell in a grey of its row so pixels tell which cell shows where.
class TestTable : public LTableView {
public:
    TestTable(const SPaneInfo& p, const SViewInfo& v) : LTableView(p, v)
    {
        SetTableGeometry(new LTableMonoGeometry(this, 100, 16));
        SetTableSelector(new LTableSingleSelector(this));
        SetTableStorage(new LTableArrayStorage(this, sizeof(Item)));
    }
    int selectionChanges = 0;
    std::vector<STableCell> clickedCells;

protected:
    void SelectionChanged() override { ++selectionChanges; }
    void ClickCell(const STableCell& c, const SMouseDownEvent&) override { clickedCells.push_back(c); }
    void DrawCell(const STableCell& c, const Rect& r) override
    {
        Rect dot{SInt16(r.top + 4), SInt16(r.left + 80), SInt16(r.top + 8), SInt16(r.left + 84)};
        UInt16 v = UInt16(c.row * 0x0800);
        RGBColor color{v, v, v};
        RGBForeColor(&color);
        PaintRect(&dot);
    }
};

struct Fixture : PaneTest {
    LWindow* window = nullptr;
    TestTable* table = nullptr;
    LEventDispatcher dispatcher;

    void SetUp() override
    {
        PaneTest::SetUp();
        window = new LWindow(nullptr, R(100, 100, 300, 400), nullptr, kDocAttrs);
        table = new TestTable(PaneInfo('tabl', window, 10, 10, 120, 48), ViewInfo(0, 0));
        table->InsertCols(1, 0);
        for (int i = 20; i >= 1; --i) {
            Item item{};
            item.text[0] = UInt8(std::snprintf(reinterpret_cast<char*>(item.text + 1), 250, "line %d", i));
            item.data = i * 100;
            table->InsertRows(1, 0, &item, sizeof item);
        }
        window->Show();
        window->Select();
        Update(window);
    }

    SInt32 ScrollV() const
    {
        SPoint32 pos;
        table->GetScrollPosition(pos);
        return pos.v;
    }
    SInt32 DataOf(TableIndexT row) const
    {
        Item item{};
        UInt32 size = sizeof item;
        table->GetCellData(STableCell(row, 1), &item, size);
        return size == sizeof item ? item.data : -1;
    }
};

using TableView = Fixture;

TEST_F(TableView, MonoGeometryGivesTheImageCellBoundsAndScrollUnit)
{
    TableIndexT rows, cols;
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 20u);
    EXPECT_EQ(cols, 1u);
    SDimension32 image;
    table->GetImageSize(image);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 320);
    SPoint32 unit;
    table->GetScrollUnit(unit);
    EXPECT_EQ(unit.h, 100);
    EXPECT_EQ(unit.v, 16);
    SInt32 l, t, r, b;
    table->GetImageCellBounds(STableCell(3, 1), l, t, r, b);
    EXPECT_EQ(t, 32);
    EXPECT_EQ(b, 48);
    EXPECT_EQ(r, 100);
    STableCell hit;
    EXPECT_TRUE(table->GetCellHitBy(SPoint32{5, 47}, hit));
    EXPECT_EQ(hit, STableCell(3, 1));
    EXPECT_FALSE(table->GetCellHitBy(SPoint32{105, 5}, hit));  // right of the column
    EXPECT_FALSE(table->GetCellHitBy(SPoint32{5, 320}, hit));  // below the last row
    EXPECT_FALSE(table->GetCellHitBy(SPoint32{-1, 5}, hit));
    EXPECT_FALSE(table->IsValidCell(STableCell(0, 1)));
    EXPECT_FALSE(table->IsValidCell(STableCell(21, 1)));
}

TEST_F(TableView, AClickSelectsTheCellUnderItAndABlankClickUnselects)
{
    ClickAt(dispatcher, GlobalOf(table, 20, 16 + 5));  // row 2
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(2, 1));
    ASSERT_EQ(table->clickedCells.size(), 1u);
    EXPECT_EQ(table->clickedCells[0], STableCell(2, 1));
    EXPECT_EQ(table->selectionChanges, 1);

    ClickAt(dispatcher, GlobalOf(table, 20, 32 + 2));  // row 3 replaces it
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(3, 1));
    EXPECT_FALSE(table->CellIsSelected(STableCell(2, 1)));
    STableCell walk;
    ASSERT_TRUE(table->GetNextSelectedCell(walk));
    EXPECT_EQ(walk, STableCell(3, 1));
    EXPECT_FALSE(table->GetNextSelectedCell(walk));  // a single selection

    ClickAt(dispatcher, GlobalOf(table, 110, 5));  // beside the column: no cell
    EXPECT_TRUE(table->GetFirstSelectedCell().IsNullCell());
    EXPECT_EQ(table->clickedCells.size(), 2u);
    EXPECT_EQ(table->selectionChanges, 3);
}

TEST_F(TableView, WithDragSelectionTheSelectionFollowsTheMouseUntilTheRelease)
{
    table->SetUseDragSelect(true);
    uitest::Drag(GlobalOf(table, 20, 5), GlobalOf(table, 20, 40), 6);
    Dispatch(dispatcher);
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(3, 1));
    EXPECT_GE(table->selectionChanges, 2);  // it passed row 2 on the way
    ASSERT_EQ(table->clickedCells.size(), 1u);
    EXPECT_EQ(table->clickedCells[0], STableCell(1, 1));  // the cell pressed
}

TEST_F(TableView, ScrollCellIntoFrameMovesTheLeastAndAClickAfterScrollingHitsTheShownRow)
{
    table->SelectCell(STableCell(10, 1));
    table->ScrollCellIntoFrame(STableCell(10, 1));
    EXPECT_EQ(ScrollV(), 10 * 16 - 48);  // row 10 at the bottom of the frame
    table->ScrollCellIntoFrame(STableCell(9, 1));  // already shown: no move
    EXPECT_EQ(ScrollV(), 112);
    table->ScrollCellIntoFrame(STableCell(2, 1));
    EXPECT_EQ(ScrollV(), 16);  // row 2 at the top
    table->ScrollCellIntoFrame(STableCell(99, 1));  // no such cell
    EXPECT_EQ(ScrollV(), 16);

    ClickAt(dispatcher, GlobalOf(table, 5, 1));  // top of the frame is row 2 now
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(2, 1));
}

TEST_F(TableView, KeyScrollAttachmentTakesHomeEndAndPagesAndPassesOtherKeys)
{
    auto* keys = new LKeyScrollAttachment(table);
    window->AddAttachment(keys);
    ASSERT_TRUE(window->IsTarget());
    Key(dispatcher, char_End);
    EXPECT_EQ(ScrollV(), 320 - 48);
    Key(dispatcher, char_Home);
    EXPECT_EQ(ScrollV(), 0);
    Key(dispatcher, char_PageDown);
    EXPECT_EQ(ScrollV(), 48 - 16);  // a frame less one row
    Key(dispatcher, char_PageUp);
    Key(dispatcher, char_PageUp);  // pinned at the top
    EXPECT_EQ(ScrollV(), 0);
    EXPECT_FALSE(keys->GetExecuteHost());

    EventRecord letter{};
    letter.what = keyDown;
    letter.message = 'a';
    EXPECT_TRUE(keys->Execute(msg_KeyPress, &letter));  // another key goes on to the host
    EXPECT_EQ(ScrollV(), 0);
}

TEST_F(TableView, DataAndSelectionFollowTheirCellsThroughInsertsAndRemovals)
{
    EXPECT_EQ(DataOf(1), 100);
    EXPECT_EQ(DataOf(20), 2000);
    table->SelectCell(STableCell(5, 1));
    Item extra{};
    extra.data = 7;
    table->InsertRows(2, 3, &extra, sizeof extra);  // after row 3
    EXPECT_EQ(DataOf(4), 7);
    EXPECT_EQ(DataOf(5), 7);
    EXPECT_EQ(DataOf(6), 400);
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(7, 1));  // the old row 5
    EXPECT_EQ(DataOf(7), 500);

    STableCell found;
    SInt32 key[65] = {};
    Item probe{};
    UInt32 size = sizeof probe;
    table->GetCellData(STableCell(12, 1), &probe, size);
    std::memcpy(key, &probe, sizeof probe);
    ASSERT_TRUE(table->FindCellData(found, &probe, sizeof probe));
    EXPECT_EQ(found, STableCell(12, 1));

    table->RemoveRows(3, 6, false);  // rows 6-8 go, the selected one among them
    EXPECT_TRUE(table->GetFirstSelectedCell().IsNullCell());
    EXPECT_EQ(DataOf(6), 700);
    TableIndexT rows, cols;
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 19u);
    SDimension32 image;
    table->GetImageSize(image);
    EXPECT_EQ(image.height, 19 * 16);

    table->RemoveRows(5, 40, false);  // nothing there
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 19u);
    size = sizeof probe;
    table->GetCellData(STableCell(40, 1), &probe, size);
    EXPECT_EQ(size, 0u);

    // A second column: each row gets a cell of zeros beside its data.
    table->InsertCols(1, 1);
    EXPECT_EQ(DataOf(6), 700);
    Item right{};
    size = sizeof right;
    table->GetCellData(STableCell(6, 2), &right, size);
    EXPECT_EQ(right.data, 0);
    table->RemoveAllRows(false);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 0u);
}

TEST_F(TableView, TheSelectionIsPaintedInTheHighlightColourWhileActiveAndInGreyWhileInactive)
{
    SetPort(window->GetMacPort());
    const RGBColor hiliteColor{0xFFFF, 0xFFFF, 0};
    HiliteColor(&hiliteColor);
    table->SelectCell(STableCell(2, 1));
    Update(window);
    Rect frame;
    table->CalcPortFrameRect(frame);
    const RGB yellow{0xFF, 0xFF, 0x00}, white{0xFF, 0xFF, 0xFF};
    for (int h : {0, 40, 99}) {
        EXPECT_EQ(PixelOf(window, frame.left + h, frame.top + 16 + 8), yellow) << h;  // row 2
        EXPECT_EQ(PixelOf(window, frame.left + h, frame.top + 8), white) << h;        // row 1 plain
    }
    // The cell's own drawing shows row 1's dot in its grey.
    EXPECT_EQ(PixelOf(window, frame.left + 81, frame.top + 5).r, 0x08);

    // Inactive: the whole row in the theme's inactive selection grey, the cell drawn over it.
    table->Deactivate();
    Update(window);
    RGBColor greyColor{};
    GetThemeBrushAsColor(kThemeBrushSecondaryHighlightColor, 32, true, &greyColor);
    const RGB grey{UInt8(greyColor.red >> 8), UInt8(greyColor.green >> 8), UInt8(greyColor.blue >> 8)};
    for (int h : {0, 2, 40, 99}) {
        EXPECT_EQ(PixelOf(window, frame.left + h, frame.top + 16 + 8), grey) << h;
        EXPECT_EQ(PixelOf(window, frame.left + h, frame.top + 8), white) << h;
    }
    EXPECT_EQ(PixelOf(window, frame.left + 81, frame.top + 16 + 5).r, 0x10) << "row 2's dot over the grey";
    table->Activate();
    table->UnselectAllCells();
    Update(window);
    for (int h : {0, 40, 99})
        EXPECT_EQ(PixelOf(window, frame.left + h, frame.top + 16), white) << h;
    table->SelectCell(STableCell(3, 1));
    Update(window);
    ASSERT_EQ(qdtest::WritePortPNG(window->GetMacPort(), BuildPath("pp_table_view.png")), noErr);
}

}  // namespace
