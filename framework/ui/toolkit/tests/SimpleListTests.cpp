// The simple list: lines with their values, the column never narrower than the frame, the
// arrow keys' selection moves and scrolls, other keys passed on, the target on a click, the
// broadcasts, and the lines drawn grey while the window is inactive.
#include "ToolkitTestSupport.h"

#include "framework/ui/toolkit/CSimpleList.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/PP_KeyCodes.h"

namespace toolkittests {
namespace {

// Works a CSimpleList, found as pane 'List' in window 709, through its own calls, made-up key
// presses and clicks, then reads back the selection, the scrolling, the sizes and the pixels. The
// class is registered before the window is made, since the layout creates the list by its class.
// Cells count from 1 and there is a single column, but InsertCell takes the row to insert after,
// so 0 means the top. AdjustCellSize has to follow the inserting before widths or scrolling are
// measured.
class SimpleListTest : public ToolkitTest {
protected:
    CLVWindow* window = nullptr;
    CSimpleList* list = nullptr;
    Recorder heard;
    void SetUp() override
    {
        ToolkitTest::SetUp();
        RegisterClass_(CSimpleList);
        window = MakeWindow(709);
        ASSERT_NE(window, nullptr);
        window->Activate();
        list = dynamic_cast<CSimpleList*>(window->FindPaneByID('List'));
        ASSERT_NE(list, nullptr);
        list->AddListener(&heard);
    }
    void Fill(int lines)
    {
        for (int i = 1; i <= lines; ++i) {
            const std::string text = "Size " + std::to_string(i);
            list->InsertCell(TableIndexT(i - 1), P(text.c_str()), i * 100, false);
        }
        list->AdjustCellSize();
    }
    // 0 stands for no selection, which is free because rows start at 1.
    TableIndexT SelectedRow() const
    {
        const STableCell cell = list->GetFirstSelectedCell();
        return cell.IsNullCell() ? 0 : cell.row;
    }
    // The key as the list's window hands it on while the list is the target.
    void Key(UInt8 c)
    {
        EventRecord e{};
        e.what = keyDown;
        // The character sits in the low byte of the message; the key code above it stays 0.
        e.message = c;
        list->ProcessKeyPress(e);
    }
    // Scrolling right moves the image to the left of the frame, so this is 0 at the left end and
    // grows to the right.
    SInt32 Scrolled() const
    {
        SPoint32 image{}, frame{};
        list->GetImageLocation(image);
        list->GetFrameLocation(frame);
        return frame.h - image.h;
    }
    // Whether a row lies wholly inside the frame.
    bool RowInSight(TableIndexT row) const
    {
        Rect r{}, frame{};
        list->CalcLocalFrameRect(frame);
        // Heights alone are compared, so a line running past the right edge still counts as in
        // sight.
        return list->GetLocalCellRect(STableCell(row, 1), r) && r.top >= frame.top && r.bottom <= frame.bottom;
    }
};

TEST_F(SimpleListTest, LinesKeepTheirTextAndValue)
{
    list->InsertCell(0, P("Letter"), 7, false);
    list->InsertCell(0, P("A4"), -3, false);  // at the top
    // A null text makes a line with an empty text, but its value is kept.
    list->InsertCell(2, nullptr, 9, false);
    TableIndexT rows = 0, cols = 0;
    list->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cols, 1u);
    Str255 text = {0};
    SInt32 data = 0;
    list->GetItemStr(STableCell(1, 1), text);
    list->GetItemData(STableCell(1, 1), &data);
    EXPECT_EQ(Text(text), "A4");
    EXPECT_EQ(data, -3);
    list->GetItemStr(STableCell(3, 1), text);
    EXPECT_EQ(Text(text), "");
    STableItem item{};
    list->GetItem(STableCell(2, 1), item);
    EXPECT_EQ(Text(item.text), "Letter");
    EXPECT_EQ(item.data, 7);
    item.data = 42;
    list->SetItem(STableCell(2, 1), item);
    list->GetItemData(STableCell(2, 1), &data);
    EXPECT_EQ(data, 42);
}

TEST_F(SimpleListTest, TheColumnIsNeverNarrowerThanTheFrameAndTheScrollUnitStays)
{
    SPoint32 unit{};
    list->GetScrollUnit(unit);
    list->AdjustCellSize();
    EXPECT_EQ(list->GetColWidth(1), 160) << "an empty list";
    // A width below the frame's is raised to the frame's 160, even when asked for directly.
    list->SetColWidth(20, 1, 1);
    EXPECT_EQ(list->GetColWidth(1), 160);
    list->InsertCell(0, P("A custom size whose name runs far past the frame"), 1, false);
    list->AdjustCellSize();
    EXPECT_GT(list->GetColWidth(1), 168);
    SDimension32 image{};
    list->GetImageSize(image);
    EXPECT_EQ(image.width, list->GetColWidth(1));
    SPoint32 after{};
    // The column has just grown, but a scroll step must not grow with it.
    list->GetScrollUnit(after);
    EXPECT_EQ(after.h, unit.h);
    EXPECT_EQ(after.v, unit.v);
}

TEST_F(SimpleListTest, UpAndDownMoveTheSelectionAndKeepItInSight)
{
    Fill(10);
    Key(char_DownArrow);
    EXPECT_EQ(SelectedRow(), 1u) << "nothing selected: the first line";
    Key(char_UpArrow);
    EXPECT_EQ(SelectedRow(), 1u) << "up on the first line stays";
    // From row 1 nine presses reach row 10, and the other three push against the end.
    for (int i = 0; i < 12; ++i)
        Key(char_DownArrow);
    EXPECT_EQ(SelectedRow(), 10u) << "down on the last line stays";
    EXPECT_TRUE(RowInSight(10));
    EXPECT_FALSE(RowInSight(1));
    Key(char_UpArrow);
    EXPECT_EQ(SelectedRow(), 9u);
    list->UnselectAllCells();
    Key(char_UpArrow);
    EXPECT_EQ(SelectedRow(), 1u) << "up with nothing selected: the first line";
    EXPECT_TRUE(RowInSight(1));
    // A lower bound, so the exact number of broadcasts in this long run is left open.
    EXPECT_GE(heard.Count(CSimpleList::msg_SelectionChanged), 3u);
}

TEST_F(SimpleListTest, LeftAndRightScrollWithinTheImageAndLeaveTheSelection)
{
    list->InsertCell(0, P("A custom size whose name runs far past the frame of the list"), 1, false);
    list->InsertCell(1, P("Letter"), 2, false);
    list->AdjustCellSize();
    // On row 2, so that a sideways key which also moved the selection either way would show.
    list->SelectCell(STableCell(2, 1));
    SPoint32 unit{};
    list->GetScrollUnit(unit);
    ASSERT_GT(unit.h, 0);
    Key(char_LeftArrow);
    EXPECT_EQ(Scrolled(), 0) << "at the left end";
    EXPECT_EQ(SelectedRow(), 2u);
    SDimension32 image{};
    list->GetImageSize(image);
    const SInt32 room = image.width - 160;
    // More presses than needed: with room for 100 and a unit of 16 this makes 4 + 6 = 10, while
    // the seventh already reaches the end. The rest must not scroll any further.
    for (int i = 0; i < 4 + room / std::max<SInt32>(unit.h, 1); ++i)
        Key(char_RightArrow);
    EXPECT_EQ(Scrolled(), room) << "stops at the right end";
    EXPECT_EQ(SelectedRow(), 2u);
    Key(char_LeftArrow);
    // One unit back from the right end, or all the way to 0 if the room is smaller than a unit.
    EXPECT_EQ(Scrolled(), std::max<SInt32>(room - unit.h, 0));
    EXPECT_EQ(SelectedRow(), 2u);
}

TEST_F(SimpleListTest, AnEmptyListTakesArrowsAndOtherKeysGoOn)
{
    Key(char_DownArrow);
    EXPECT_EQ(SelectedRow(), 0u);
    Fill(3);
    for (UInt8 c : {UInt8('a'), UInt8(kReturnCharCode)}) {
        // The controller's record keeps growing, so it is emptied before each key; the count of 1
        // then means passed on once, neither dropped nor doubled.
        controller.keys.clear();
        Key(c);
        EXPECT_EQ(std::count(controller.keys.begin(), controller.keys.end(), c), 1) << int(c);
    }
    controller.keys.clear();
    Key(char_DownArrow);
    EXPECT_TRUE(controller.keys.empty()) << "an arrow is taken";
}

TEST_F(SimpleListTest, AClickMakesTheListTheTargetAndSelectsTheLine)
{
    Fill(4);
    // The target is moved away first, so that becoming the target can only come from the click.
    LCommander::SwitchTarget(dynamic_cast<LCommander*>(window->FindPaneByID('Wdth')));
    ASSERT_FALSE(list->IsTarget());
    Rect cell{};
    ASSERT_TRUE(list->GetLocalCellRect(STableCell(3, 1), cell));
    ClickAt(GlobalOf(list, 20, SInt16(cell.top + 4)));
    EXPECT_TRUE(list->IsTarget());
    EXPECT_EQ(SelectedRow(), 3u);
    EXPECT_EQ(heard.Count(CSimpleList::msg_BecameTarget), 1u);
    ASSERT_FALSE(heard.heard.empty());
    EXPECT_EQ(heard.heard.back().param, static_cast<void*>(list));
    // Beside every line: the selection stays.
    ClickAt(GlobalOf(list, 20, 90));
    EXPECT_EQ(SelectedRow(), 3u);
}

TEST_F(SimpleListTest, TabSkipsAHiddenList)
{
    EXPECT_TRUE(list->ObeyCommand(msg_TabSelect));
    list->Hide();
    // Refusing this command is how a pane is passed over when Tab looks for the next target.
    EXPECT_FALSE(list->ObeyCommand(msg_TabSelect));
}

TEST_F(SimpleListTest, LinesAreGreyWhileTheWindowIsInactive)
{
    Fill(3);
    list->SelectCell(STableCell(2, 1));
    UUI::UpdatePort(window);
    Screenshot("toolkit_list_active.png");
    // Finds the darkest red value in the first line, wherever its letters fall. The second line is
    // the selected one, so its highlight stays out of the measurement.
    auto darkest = [&] {
        int w = 0, h = 0;
        const std::vector<UInt8> rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
        Rect r{};
        list->GetLocalCellRect(STableCell(1, 1), r);
        // The pixels are indexed by port coordinates, while the cell's rectangle is local to the
        // list.
        r = list->LocalToPortRect(r);
        int least = 255;
        for (int v = r.top; v < r.bottom; ++v)
            for (int x = r.left; x < r.right; ++x)
                least = std::min<int>(least, rgb[size_t((v * w + x) * 3)]);
        return least;
    };
    const int active = darkest();
    window->Deactivate();
    // The window has to be redrawn before its pixels are read again, or they could still be those
    // of the active state.
    UUI::UpdatePort(window);
    Screenshot("toolkit_list_inactive.png");
    EXPECT_LT(active, 80) << "black text";
    EXPECT_GT(darkest(), active + 40) << "grey text";
}

}  // namespace
}  // namespace toolkittests
