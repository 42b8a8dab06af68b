/*
 * Runs the text editing calls on offscreen canvases and checks the text, the selection offsets and
 * the drawn pixels. Each step starts from the text and caret the previous one left, so the order
 * of calls within a test matters. Clicks are aimed with points the editor itself reports, which
 * keeps the checks free of exact font widths.
 */
#include "UITestSupport.h"

#include "platform/ui/TextEdit.h"

#include <cstring>

using namespace uitests;

namespace {

// Takes the length from the record, since the text handle need not end in a zero.
std::string Text(TEHandle te)
{
    return std::string(*TEGetText(te), size_t((**te).teLength));
}

using TextEdit = UITest;

TEST_F(TextEdit, KeysSelectionAndScrap)
{
    // The canvas comes before TENew because a new edit record draws in the port that is current at
    // that time.
    Canvas canvas(300, 100);
    Rect r = R(10, 10, 30, 200);
    TEHandle te = TENew(&r, &r);
    ASSERT_NE(te, nullptr);
    TESetText("1200", 4, te);
    EXPECT_EQ((**te).selStart, 4);
    // 8 is backspace: "1200" becomes "120", then the 5 makes "1205".
    TEKey(8, te);
    TEKey('5', te);
    EXPECT_EQ(Text(te), "1205");
    TESetSelect(1, 3, te);
    TEKey('9', te);  // replaces the selection
    EXPECT_EQ(Text(te), "195");
    TEKey(28, te);   // left arrow
    TEKey(28, te);
    EXPECT_EQ((**te).selStart, 0);
    TEKey(28, te);   // stays at the start
    EXPECT_EQ((**te).selStart, 0);
    TEKey(127, te);  // forward delete
    EXPECT_EQ(Text(te), "95");
    TEKey(1, te);    // control characters are not text
    EXPECT_EQ(Text(te), "95");

    TESetSelect(0, 32767, te);  // clamped to the text
    EXPECT_EQ((**te).selEnd, 2);
    TECopy(te);
    TESetSelect(2, 2, te);
    // The caret is at the end, so the copied "95" is appended.
    TEPaste(te);
    EXPECT_EQ(Text(te), "9595");
    TESetSelect(0, 2, te);
    TECut(te);
    EXPECT_EQ(Text(te), "95");
    EXPECT_EQ(TEGetScrapLength(), 2);

    TESetMaxLength(te, 3);
    TESetSelect(2, 2, te);
    // The text is two long, so this key reaches the limit of three.
    TEKey('1', te);
    TEKey('2', te);  // over the limit: refused
    EXPECT_EQ(Text(te), "951");
    TEDispose(te);
}

TEST_F(TextEdit, ClicksPlaceTheCaretAndDoubleClicksSelectWords)
{
    Canvas canvas(300, 100);
    Rect r = R(10, 10, 60, 290);
    TEHandle te = TENew(&r, &r);
    const char* text = "scan film now";
    TESetText(text, SInt32(std::strlen(text)), te);
    Point p5 = TEGetPoint(5, te);
    // Moves up from the line's lower edge, so the click lands inside the line.
    p5.v = SInt16(p5.v - 2);
    TEClick(p5, false, te);
    EXPECT_EQ((**te).selStart, 5);
    EXPECT_EQ((**te).selEnd, 5);
    Point p9 = TEGetPoint(9, te);
    p9.v = SInt16(p9.v - 2);
    TEClick(p9, true, te);  // shift-click extends
    EXPECT_EQ((**te).selStart, 5);
    EXPECT_EQ((**te).selEnd, 9);
    // Offset 5 is the "f" of "film"; eight pixels further right is still in that word, which
    // covers offsets 5 to 9.
    Point in{SInt16(p5.v), SInt16(p5.h + 8)};
    TEClick(in, false, te);
    TEClick(in, false, te);  // a double click selects "film"
    EXPECT_EQ((**te).selStart, 5);
    EXPECT_EQ((**te).selEnd, 9);
    Point far{SInt16(r.bottom + 50), SInt16(r.right + 50)};
    TEClick(far, false, te);
    EXPECT_EQ((**te).selStart, SInt16(std::strlen(text)));

    // Long text wraps inside the destination width; returns break lines.
    Rect narrow = R(0, 0, 200, 60);
    TEHandle wrap = TENew(&narrow, &narrow);
    const char* words = "one two three four\rfive";
    TESetText(words, SInt32(std::strlen(words)), wrap);
    // A lower bound, since the exact breaks depend on the font; the return character forces one of
    // them.
    EXPECT_GE((**wrap).nLines, 3);
    EXPECT_EQ(TEGetHeight((**wrap).nLines, 1, wrap), (**wrap).nLines * (**wrap).lineHeight);

    // Drawing: the text shows, and the caret only while active.
    canvas.Fill(R(0, 0, 100, 300), RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    TESetSelect(0, 0, te);
    TEActivate(te);
    TEUpdate(&r, te);
    auto active = canvas.Pixels();
    TEDeactivate(te);
    TEUpdate(&r, te);
    auto inactive = canvas.Pixels();
    // Text and selection are the same in both pictures, so the difference is the caret.
    EXPECT_NE(active, inactive);
    TEDispose(wrap);
    TEDispose(te);
}

}  // namespace
