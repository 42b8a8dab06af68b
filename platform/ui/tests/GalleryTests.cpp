// Every control in each of its states, side by side in one dialog (ui_control_gallery.png in the
// build folder, the picture platform/ui/README.md shows), and windows active and inactive
// (ui_window_frames.png). The states look apart, and the rules of the look hold: the default
// button and a checked box are blue only while they are active, the focused field glows, a
// selection is in the highlight colour with its text still dark.
#include "UITestSupport.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"

#include <array>
#include <cstdlib>
#include <functional>

using namespace uitests;

namespace {

// The order is shared: a column's number is its index in Gallery::cells, its place from left to
// right and its heading in Build. kColumns is the count, so a new state goes before it and needs a
// heading too.
enum Column { kActive, kPressed, kInactive, kDisabled, kColumns };
// Column col starts at 112 + col * 150, so Disabled starts at 562. The first row starts at 30,
// below the headings, which end at 24.
constexpr int kLabelWidth = 112, kCellWidth = 150, kTop = 30;

// One line of the gallery. Build calls make once for each column and then applies the pressed,
// inactive or disabled state itself, so a maker looks at the column only when its control needs
// something special. The height includes the gap to the next row.
struct Row {
    const char* label;
    int height;
    // Makes the control in the cell; the column's state is set afterwards.
    std::function<ControlRef(WindowRef, const Rect&, Column)> make;
    ControlPartCode pressedPart;  // kControlNoPart: no pressed look of its own
};

// Shared by most makers: the control is made visible, and a null title becomes an empty Pascal
// string.
ControlRef Make(WindowRef w, const Rect& r, const char* title, SInt16 value, SInt16 min, SInt16 max, SInt16 proc)
{
    return NewControl(w, &r, P(title ? title : ""), true, value, min, max, proc, 0);
}

// The order is part of the contract, because the tests pick rows by index: 0 the default button, 1
// Cancel, 2 the checked box, 3 the empty box, 5 the chosen radio button, 9 the text field and 17
// the group box. Inserting a row above any of these means changing those numbers.
std::vector<Row> Rows()
{
    // An empty label marks a further variant of the control above it; Build then makes no caption.
    // "Some frames" has the value 2 of a maximum of 2, which is the mixed state of a check box.
    return {
        {"Push button", 24, [](WindowRef w, const Rect& r, Column) {
             ControlRef c = Make(w, Rect{r.top, r.left, SInt16(r.top + 20), SInt16(r.left + 80)}, "Scan", 0, 0, 1,
                                 kControlPushButtonProc);
             // This flag makes it the default button, the one difference in kind from Cancel in
             // the next row; the test expects blue here and none there.
             Boolean yes = true;
             SetControlData(c, 0, 'dflt', sizeof yes, &yes);
             return c;
         }, kControlButtonPart},
        {"", 24, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 20), SInt16(r.left + 80)}, "Cancel", 0, 0, 1,
                         kControlPushButtonProc);
         }, kControlButtonPart},
        {"Check box", 22, [](WindowRef w, const Rect& r, Column) { return Make(w, r, "Descreen", 1, 0, 1, kControlCheckBoxProc); },
         kControlCheckBoxPart},
        {"", 22, [](WindowRef w, const Rect& r, Column) { return Make(w, r, "Dust removal", 0, 0, 1, kControlCheckBoxProc); },
         kControlCheckBoxPart},
        {"", 22, [](WindowRef w, const Rect& r, Column) { return Make(w, r, "Some frames", 2, 0, 2, kControlCheckBoxProc); },
         kControlCheckBoxPart},
        {"Radio button", 22, [](WindowRef w, const Rect& r, Column) { return Make(w, r, "Colour", 1, 0, 1, kControlRadioButtonProc); },
         kControlRadioButtonPart},
        {"", 22, [](WindowRef w, const Rect& r, Column) { return Make(w, r, "Greyscale", 0, 0, 1, kControlRadioButtonProc); },
         kControlRadioButtonPart},
        {"Pop-up menu", 26, [](WindowRef w, const Rect& r, Column) {
             // For a pop-up button the minimum carries the menu ID, so 5000 has to be the ID of
             // the menu that Build inserts before any maker runs.
             ControlRef c = Make(w, Rect{r.top, r.left, SInt16(r.top + 20), SInt16(r.left + 110)}, nullptr, 0, 5000, 0,
                                 kControlPopupButtonProc);
             // Item 2 of that menu, "2400 dpi".
             SetControlValue(c, 2);
             return c;
         }, kControlMenuPart},
        {"Bevel button", 28, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 24), SInt16(r.left + 70)}, "Preview", 0, 0, 0,
                         kControlBevelButtonNormalBevelProc);
         }, kControlButtonPart},
        {"Text field", 28, [](WindowRef w, const Rect& r, Column col) {
             ControlRef c = Make(w, Rect{r.top, r.left, SInt16(r.top + 22), SInt16(r.left + 110)}, nullptr, 0, 0, 0,
                                 kControlEditTextProc);
             // The size is the number of characters, without the closing zero.
             SetControlData(c, 0, kControlEditTextTextTag, 4, "1600");
             if (col == kPressed) {  // a field is not pressed: this one has the focus and its text selected
                 // A window has one keyboard focus, so just one of the four fields may ask for it.
                 // The Active field stays without, and the test compares the edges of the two.
                 SetKeyboardFocus(w, c, kControlEditTextPart);
                 // Offsets 0 to 4 take in all four digits of "1600".
                 ControlEditTextSelectionRec all{0, 4};
                 SetControlData(c, 0, kControlEditTextSelectionTag, sizeof all, &all);
             }
             return c;
         }, kControlNoPart},
        {"Slider", 26, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 20), SInt16(r.left + 120)}, nullptr, 60, 0, 100,
                         kControlSliderProc);
         }, kControlIndicatorPart},
        {"Scroll bar", 22, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 15), SInt16(r.left + 130)}, nullptr, 30, 0, 100,
                         kControlScrollBarProc);
         }, kControlUpButtonPart},
        {"Progress bar", 22, [](WindowRef w, const Rect& r, Column) {
             ControlRef c = nullptr;
             Rect b{r.top, r.left, SInt16(r.top + 14), SInt16(r.left + 130)};
             CreateProgressBarControl(w, &b, 60, 0, 100, false, &c);
             return c;
         }, kControlNoPart},
        {"", 22, [](WindowRef w, const Rect& r, Column) {
             ControlRef c = nullptr;
             Rect b{r.top, r.left, SInt16(r.top + 14), SInt16(r.left + 130)};
             // The true makes this bar indeterminate. Its maximum is 100 all the same, so Build
             // treats it like the bar above.
             CreateProgressBarControl(w, &b, 0, 0, 100, true, &c);
             return c;
         }, kControlNoPart},
        {"Little arrows", 28, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 22), SInt16(r.left + 13)}, nullptr, 5, 0, 10,
                         kControlLittleArrowsProc);
         }, kControlUpButtonPart},
        {"Disclosure", 20, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 14), SInt16(r.left + 14)}, nullptr, 1, 0, 1,
                         kControlTriangleProc);
         }, kControlTrianglePart},
        {"Tabs", 58, [](WindowRef w, const Rect& r, Column) {
             ControlRef c = nullptr;
             CFStringRef names[] = {CF("Image"), CF("Film")};
             // The entries borrow the two names for the call that makes the tabs; the names are
             // released right after it.
             ControlTabEntry entries[2] = {{nullptr, names[0], true}, {nullptr, names[1], true}};
             Rect b{r.top, r.left, SInt16(r.top + 52), SInt16(r.left + 136)};
             // Tab 1 is the chosen one, while the row's pressed part is 2, so the pressed look
             // falls on the other tab.
             CreateTabsControl(w, &b, 1, 0, 2, entries, &c);
             for (CFStringRef s : names)
                 CFRelease(s);
             return c;
         }, ControlPartCode(2)},
        {"Group box", 52, [](WindowRef w, const Rect& r, Column) {
             return Make(w, Rect{r.top, r.left, SInt16(r.top + 46), SInt16(r.left + 136)}, "Output size", 0, 0, 0,
                         kControlGroupBoxTextTitleProc);
         }, kControlNoPart},
        {"Separator", 12, [](WindowRef w, const Rect& r, Column) {
             // Two pixels high and 4 down, which keeps the line inside a cell only 8 high.
             return Make(w, Rect{SInt16(r.top + 4), r.left, SInt16(r.top + 6), SInt16(r.left + 136)}, nullptr, 0, 0, 0,
                         kControlSeparatorLineProc);
         }, kControlNoPart},
    };
}

// What Build hands to the tests. cells and rowRects have one entry for each entry of Rows(), in
// the same order, so one row index serves all three. A control that could not be made stays in its
// cell as null, which keeps the columns in step.
struct Gallery {
    WindowRef window = nullptr;
    std::vector<std::array<ControlRef, kColumns>> cells;
    std::vector<Rect> rowRects;  // window-local, the whole row
};

// Lays out the rows from top to bottom, makes four controls for each and puts each in its column's
// state, then shows and activates the window and draws it, so that a test can read the pixels at
// once.
Gallery Build()
{
    // The menu has to be in the menu list before the rows are made, since the pop-up buttons refer
    // to it by ID alone.
    MenuRef dpi = NewMenu(5000, P("dpi"));
    AppendMenu(dpi, P("1200 dpi;2400 dpi;4000 dpi"));
    InsertMenu(dpi, kInsertHierarchicalMenu);
    auto rows = Rows();
    // The window is sized from the rows: their heights add up to 502, and with the 30 at the top
    // and 10 below the content is 542 high. A new row makes the window grow by itself.
    int height = kTop;
    for (const Row& row : rows)
        height += row.height;
    Gallery g;
    g.window = NewDoc(R(40, 40, 40 + height + 10, 40 + kLabelWidth + kColumns * kCellWidth), 0,
                      kMovableModalWindowClass);
    SetWTitle(g.window, P("Controls"));
    const char* headings[] = {"Active", "Pressed", "Inactive", "Disabled"};
    for (int col = 0; col < kColumns; ++col) {
        Rect h = R(8, kLabelWidth + col * kCellWidth, 24, kLabelWidth + (col + 1) * kCellWidth);
        NewControl(g.window, &h, P(headings[col]), true, 0, 0, 0, kControlStaticTextProc, 0);
    }
    int top = kTop;
    for (const Row& row : rows) {
        if (row.label[0]) {
            Rect l = R(top + 2, 12, top + 18, kLabelWidth - 4);
            NewControl(g.window, &l, P(row.label), true, 0, 0, 0, kControlStaticTextProc, 0);
        }
        std::array<ControlRef, kColumns> made{};
        for (int col = 0; col < kColumns; ++col) {
            // The cell is 4 shorter than the row and 10 narrower than the column, which leaves a
            // gap to the neighbours. In row 0 the Pressed cell runs from 262 to 402 across and
            // from 30 to 50 down.
            Rect cell = R(top, kLabelWidth + col * kCellWidth, top + row.height - 4,
                          kLabelWidth + (col + 1) * kCellWidth - 10);
            ControlRef c = row.make(g.window, cell, Column(col));
            // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
            // returns a value. The null is stored and the state changes below are skipped.
            EXPECT_NE(c, nullptr) << row.label;
            made[size_t(col)] = c;
            if (!c)
                continue;
            if (col == kPressed && row.pressedPart != kControlNoPart)
                HiliteControl(c, row.pressedPart);
            // A maximum of 100 picks out the progress bars among the rows without a pressed part:
            // the text field, group box and separator have 0. Slider and scroll bar have 100 too,
            // but they have a pressed part. The value goes from 60 to 25.
            if (col == kPressed && row.pressedPart == kControlNoPart && GetControlMaximum(c) == 100)
                SetControlValue(c, 25);  // a progress bar has no pressed look: another value
            // Deactivating and disabling are separate states, and the test wants them to look
            // different, so a column gets one or the other.
            if (col == kInactive)
                DeactivateControl(c);
            if (col == kDisabled)
                DisableControl(c);
        }
        g.cells.push_back(made);
        g.rowRects.push_back(R(top, kLabelWidth, top + row.height, kLabelWidth + kColumns * kCellWidth));
        top += row.height;
    }
    ShowWindow(g.window);
    // The window must be active before its pixels are read, or the Active column would not show
    // its blue. The events are pumped for that, and the controls drawn after it.
    SelectWindow(g.window);
    uitest::PumpEvents();
    DrawControls(g.window);
    return g;
}

// A copy of a window's pixels, three bytes each, row after row without padding. Drawing later does
// not change it, so a picture taken before can be compared with one taken after.
struct Pixels {
    std::vector<UInt8> rgb;
    int width = 0, height = 0;
    // Nothing is clipped, so the caller keeps x and y inside the picture. With a width of 712,
    // pixel (10, 2) starts at byte (2 * 712 + 10) * 3 = 4302.
    const UInt8* At(int x, int y) const { return &rgb[size_t((y * width + x) * 3)]; }
    std::vector<UInt8> Crop(const Rect& r) const
    {
        std::vector<UInt8> out;
        // At(r.right, y) is the end of the range, just past the last pixel copied. The cells end
        // at 708 at most, short of the window's right edge at 712, so that position is still in
        // the buffer.
        for (int y = r.top; y < r.bottom; ++y)
            out.insert(out.end(), At(r.left, y), At(r.right, y));
        return out;
    }
};

Pixels Read(WindowRef w)
{
    Pixels p;
    p.rgb = qdtest::PortRGB(GetWindowPort(w), &p.width, &p.height);
    return p;
}

// The area to compare, larger than the rectangle the control was made in: it takes the full row
// height and stops 4 short of the next column instead of 10. A glow or shadow reaching a little
// outside the control is still caught.
Rect CellOf(const Gallery& g, size_t row, int col)
{
    const Rect& r = g.rowRects[row];
    return R(r.top, r.left + col * kCellWidth, r.bottom, r.left + (col + 1) * kCellWidth - 4);
}

// Blue has to exceed red by more than 40; green is not looked at. White and greys give a
// difference of 0, and (200, 220, 240) just misses with exactly 40.
bool Bluish(const UInt8* p) { return p[2] > p[0] + 40; }

int CountBluish(const Pixels& p, const Rect& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Bluish(p.At(x, y));
    return n;
}

using ControlGallery = UITest;

// Reads the window once and compares crops of it. Captions and headings lie outside the cells, so
// a difference between two crops of a row comes from the controls.
TEST_F(ControlGallery, EachControlLooksDifferentInEachStateAndOnlyActiveControlsAreBlue)
{
    Gallery g = Build();
    ASSERT_NE(g.window, nullptr);
    Pixels p = Read(g.window);
    // A second list, wanted for its labels and pressed parts; it has the same order as the one
    // Build used.
    auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].label);
        std::vector<std::vector<UInt8>> cell;
        for (int col = 0; col < kColumns; ++col)
            cell.push_back(p.Crop(CellOf(g, i, col)));
        EXPECT_NE(cell[kActive], cell[kInactive]);
        EXPECT_NE(cell[kActive], cell[kDisabled]);
        EXPECT_NE(cell[kInactive], cell[kDisabled]) << "inactive and disabled look apart";
        // Comparing with a std::string compares the text, not the pointers. The indeterminate bar
        // has an empty label and so is not asked to look different at another value.
        if (rows[i].pressedPart != kControlNoPart || rows[i].label == std::string("Progress bar"))
            EXPECT_NE(cell[kActive], cell[kPressed]);
        // Nothing of an inactive or disabled control is blue.
        EXPECT_EQ(CountBluish(p, CellOf(g, i, kInactive)), 0);
        EXPECT_EQ(CountBluish(p, CellOf(g, i, kDisabled)), 0);
    }
    // Blue marks the default button, the checked box and the chosen radio button while active;
    // a plain button stays clear until pressed.
    for (size_t row : {size_t(0), size_t(2), size_t(5)})
        EXPECT_GT(CountBluish(p, CellOf(g, row, kActive)), 100) << row;
    // Cancel is checked twice, clear at rest and blue when pressed, so the colour is shown to come
    // from the press and not from the kind of button.
    EXPECT_EQ(CountBluish(p, CellOf(g, 1, kActive)), 0) << "Cancel is not the default";
    EXPECT_GT(CountBluish(p, CellOf(g, 1, kPressed)), 100) << "a pressed button turns blue";
    EXPECT_EQ(CountBluish(p, CellOf(g, 3, kActive)), 0) << "an empty box is clear";

    // The focused field glows along its edge (the field without the focus does not); its
    // selected text sits on the highlight colour and stays dark.
    Rect f{};
    GetControlBounds(g.cells[9][kActive], &f);
    // One pixel below the top edge at the middle, where the glow would be if this field had the
    // focus.
    EXPECT_FALSE(Bluish(p.At((f.left + f.right) / 2, f.top + 1)));
    GetControlBounds(g.cells[9][kPressed], &f);
    // Probed 8 from the right end, well away from the digits at the left, so the selection's own
    // colour can't pass for the glow. Five pixels further down the glow has to be gone.
    EXPECT_TRUE(Bluish(p.At(f.right - 8, f.top + 1)));
    EXPECT_FALSE(Bluish(p.At(f.right - 8, f.top + 6))) << "inside the field is white";
    RGBColor hilite{};
    GetThemeBrushAsColor(kThemeBrushPrimaryHighlightColor, 32, true, &hilite);
    int highlighted = 0, dark = 0;
    // Starts 4 in from the edges to leave out frame and glow. The field is 22 high, so this covers
    // 36 x 14 = 504 pixels around the selected digits.
    for (int y = f.top + 4; y < f.bottom - 4; ++y)
        for (int x = f.left + 4; x < f.left + 40; ++x) {
            const UInt8* q = p.At(x, y);
            // RGBColor channels have 16 bits and the picture has 8, so the high byte is compared:
            // 0xB5D5 becomes 0xB5. The shift binds tighter than the comparison.
            highlighted += q[0] == hilite.red >> 8 && q[1] == hilite.green >> 8 && q[2] == hilite.blue >> 8;
            // Dark means an average below 50 a channel, which the strokes of the digits reach and
            // a light background does not.
            dark += q[0] + q[1] + q[2] < 150;
        }
    EXPECT_GT(highlighted, 60);
    EXPECT_GT(dark, 10);

    ASSERT_EQ(uitest::WriteWindowPNG(g.window, BuildPath("ui_control_gallery.png")), noErr);
}

// Controls are drawn again and again (each value change, press and activation): the pixels stay
// the same, and a control standing in a group box draws over the box's fill, not the window's.
TEST_F(ControlGallery, DrawingAgainGivesTheSamePixelsAndControlsInAGroupBoxKeepItsFill)
{
    // Takes a picture after one full drawing, draws everything several more times, whole and
    // control by control, and compares cell by cell. Soft edges blended over themselves would get
    // heavier with each pass and show up here.
    Gallery g = Build();
    ASSERT_NE(g.window, nullptr);
    ControlRef group = g.cells[17][kActive];
    Rect box{};
    GetControlBounds(group, &box);
    // Below the title and within the box, which is 46 high and 136 wide: 24 to 42 down and 8 to
    // 128 across.
    Rect inside = R(box.top + 24, box.left + 8, box.top + 42, box.left + 128);
    // Made after Build, so it is not in g.cells and needs its own Draw1Control below. It is in
    // both pictures, since the first is taken after it is drawn.
    ControlRef check = NewControl(g.window, &inside, P("Crop"), true, 1, 0, 1, kControlCheckBoxProc, 0);
    DrawControls(g.window);
    Pixels first = Read(g.window);
    for (int i = 0; i < 3; ++i)
        DrawControls(g.window);
    for (size_t row = 0; row < g.cells.size(); ++row)
        for (ControlRef c : g.cells[row])
            Draw1Control(c);
    // Drawn last because it lies on the group box, which the loop has just drawn again.
    Draw1Control(check);
    Pixels again = Read(g.window);
    for (size_t row = 0; row < g.rowRects.size(); ++row)
        for (int col = 0; col < kColumns; ++col)
            EXPECT_EQ(first.Crop(CellOf(g, row, col)), again.Crop(CellOf(g, row, col))) << "row " << row << " column " << col;

    RGBColor content{};
    GetWindowContentColor(g.window, &content);
    // The expected fill is worked out from this window's own content colour, so the test holds no
    // fixed colour.
    RGBColor fill = appearance::GroupFill(content, kThemeStateActive);
    const UInt8* beside = again.At(inside.right - 4, inside.top + 9);  // in the check box's bounds, past its label
    // Red alone is compared. The line after it shows that fill and window colour differ in red,
    // without which this match would prove nothing.
    EXPECT_EQ(beside[0], fill.red >> 8);
    EXPECT_NE(beside[0], content.red >> 8);
}

// Documents, a utility window and a dialog, active and inactive: the buttons of the title bar
// in their colours only in the active window.
TEST_F(ControlGallery, WindowFramesShowTheirButtonsInColourOnlyWhileActive)
{
    // Front covers only the right part of this window, from 200 across, so the close button at its
    // left end stays in view for the probe.
    WindowRef back = NewDoc(R(60, 40, 200, 320), kWindowStandardDocumentAttributes);
    SetWTitle(back, P("Inactive document"));
    WindowRef front = NewDoc(R(100, 200, 260, 520), kWindowStandardDocumentAttributes | kWindowResizableAttribute);
    SetWTitle(front, P("Active document"));
    WindowRef tool = NewDoc(R(80, 560, 200, 720), kWindowCloseBoxAttribute, kUtilityWindowClass);
    SetWTitle(tool, P("Utility"));
    for (WindowRef w : {back, front, tool})
        ShowWindow(w);
    // Selected after all three are shown, so that the order of showing does not decide which
    // document is active.
    SelectWindow(front);
    uitest::PumpEvents();
    ASSERT_TRUE(IsWindowActive(front));
    ASSERT_FALSE(IsWindowActive(back));

    int width = 0, height = 0;
    auto rgb = uitest::ScreenRGB(&width, &height);
    // Reads one pixel of the screen picture, 11 down and 14 across from the frame's outer corner,
    // which falls on the close button. A corner at (40, 38) is probed at (54, 49). The bounds are
    // in screen coordinates, as the picture is.
    auto closeBox = [&](WindowRef w) {
        Rect c{};
        GetWindowBounds(w, kWindowStructureRgn, &c);
        const UInt8* px = &rgb[size_t(((c.top + 11) * width + c.left + 14) * 3)];
        return std::vector<int>{px[0], px[1], px[2]};
    };
    std::vector<int> red = closeBox(front), grey = closeBox(back);
    EXPECT_GT(red[0], red[1] + 60) << "the active close button is red";
    // Grey means the channels are nearly equal: (200, 204, 203) gives 4 + 1 = 5 and passes.
    EXPECT_LT(std::abs(grey[0] - grey[1]) + std::abs(grey[1] - grey[2]), 12) << "the inactive one grey";
    ASSERT_EQ(uitest::WriteScreenPNG(BuildPath("ui_window_frames.png")), noErr);
}

}  // namespace
