// The layout rules on pages of glyph-like blocks, where every size is known: what joins into
// one block and what stays apart, rules and ruled boxes.
#include "SelectionSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace selectiontest;

// A one-bit page drawn with rectangles.
class GlyphPage {
public:
    GlyphPage(int width, int height) : m_width(width), m_height(height), m_bits(size_t((width + 7) / 8) * height, 0) {}

    void Fill(int left, int top, int right, int bottom)
    {
        const size_t rowBytes = size_t(m_width + 7) / 8;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                m_bits[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    // Lines of words of characters `glyph` high (5/7 as wide), `pitch` apart, two pixels between
    // characters and a glyph's width between words, filling `width`.
    void Text(int left, int top, int width, int lines, int glyph, int pitch)
    {
        const int charWidth = std::max(2, glyph * 5 / 7), space = charWidth;
        for (int line = 0; line < lines; ++line) {
            int x = left, word = 0;
            while (x + charWidth <= left + width) {
                Fill(x, top + line * pitch, x + charWidth, top + line * pitch + glyph);
                x += charWidth + 2;
                if (++word % (3 + line % 4) == 0)
                    x += space;
            }
        }
    }
    Selection Select(int resolution = 75) const { return selectiontest::Select(m_bits, m_width, m_height, resolution); }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_bits;
};

TEST(LayoutRules, ColumnsApartByAGutterAreTwoBlocks)
{
    // Body text at 75 dpi: 7-pixel characters on a pitch of 12; a gutter of 20 pixels.
    GlyphPage page(500, 300);
    page.Text(20, 20, 200, 10, 7, 12);
    page.Text(240, 20, 200, 10, 7, 12);
    Selection s = page.Select();
    ASSERT_EQ(s.blocks.size(), 2u) << Describe(s.blocks);
    for (const FoundBlock& b : s.blocks) {
        EXPECT_EQ(b.kind, KRT9b_KIND_TEXT);
        EXPECT_EQ(b.lines, 10);
        EXPECT_EQ(b.lineHeight, 7);
    }
    EXPECT_EQ(s.blocks[0].rect.left, 20);
    EXPECT_EQ(s.blocks[1].rect.left, 240);
    // Narrow the gutter to the space of a word: one block.
    GlyphPage tight(500, 300);
    tight.Text(20, 20, 200, 10, 7, 12);
    tight.Text(226, 20, 200, 10, 7, 12);
    EXPECT_EQ(tight.Select().blocks.size(), 1u);
}

TEST(LayoutRules, AHeadingIsABlockOfItsOwnEvenClose)
{
    // A 20-pixel heading 12 pixels above body text: the smearing joins them, the change of
    // line height parts them again.
    GlyphPage page(500, 300);
    page.Text(20, 20, 300, 1, 20, 30);
    page.Text(20, 52, 300, 8, 7, 12);
    Selection s = page.Select();
    ASSERT_EQ(s.blocks.size(), 2u) << Describe(s.blocks);
    EXPECT_EQ(s.blocks[0].lines, 1);
    EXPECT_EQ(s.blocks[0].lineHeight, 20);
    EXPECT_EQ(s.blocks[1].lines, 8);
    EXPECT_EQ(s.blocks[1].rect.top, 52);
}

TEST(LayoutRules, ParagraphsFarApartAreTwoBlocks)
{
    GlyphPage page(400, 300);
    page.Text(20, 20, 300, 4, 7, 12);
    page.Text(20, 20 + 3 * 12 + 7 + 14, 300, 4, 7, 12); // 14 white rows between
    EXPECT_EQ(page.Select().blocks.size(), 2u);
    GlyphPage close(400, 300);
    close.Text(20, 20, 300, 4, 7, 12);
    close.Text(20, 20 + 3 * 12 + 7 + 9, 300, 4, 7, 12); // 9 rows: still one paragraph
    EXPECT_EQ(close.Select().blocks.size(), 1u);
}

TEST(LayoutRules, TextBesideAPhotoStaysText)
{
    GlyphPage page(500, 300);
    page.Fill(20, 20, 200, 200);
    page.Text(215, 30, 250, 12, 7, 12);
    Selection s = page.Select();
    ASSERT_EQ(s.blocks.size(), 2u) << Describe(s.blocks);
    EXPECT_EQ(s.blocks[0].kind, KRT9b_KIND_PHOTO);
    EXPECT_EQ(s.blocks[1].kind, KRT9b_KIND_TEXT);
    EXPECT_EQ(s.blocks[1].rect.left, 215);
}

TEST(LayoutRules, RulesAndRuledBoxes)
{
    GlyphPage page(500, 400);
    page.Fill(20, 20, 480, 21);   // a rule across the page
    page.Fill(300, 40, 302, 200); // a vertical one
    // A box 2 pixels thick with text inside.
    page.Fill(20, 220, 480, 222);
    page.Fill(20, 378, 480, 380);
    page.Fill(20, 220, 22, 380);
    page.Fill(478, 220, 480, 380);
    page.Text(40, 240, 400, 8, 7, 12);
    Selection s = page.Select();
    ASSERT_EQ(s.OfKind(KRT9b_KIND_RULE).size(), 2u) << Describe(s.blocks);
    ASSERT_EQ(s.OfKind(KRT9b_KIND_FRAME).size(), 1u) << Describe(s.blocks);
    ASSERT_EQ(s.OfKind(KRT9b_KIND_TEXT).size(), 1u) << Describe(s.blocks);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_FRAME)[0].rect.top, 220);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_TEXT)[0].rect.top, 240);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_TEXT)[0].lines, 8);
    // Ruled inside, the box is a table holding its text.
    page.Fill(20, 300, 480, 302);
    page.Fill(250, 220, 252, 380);
    s = page.Select();
    ASSERT_EQ(s.OfKind(KRT9b_KIND_TABLE).size(), 1u) << Describe(s.blocks);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_TABLE)[0].lines, 2);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_TABLE)[0].columns, 2);
    EXPECT_TRUE(s.OfKind(KRT9b_KIND_TEXT).empty());
}

TEST(LayoutRules, SizesScaleWithTheResolution)
{
    // The same page at 150 dpi, every length doubled: the same blocks.
    GlyphPage page(1000, 600);
    page.Text(40, 40, 400, 10, 14, 24);
    page.Text(480, 40, 400, 10, 14, 24);
    page.Fill(40, 300, 400, 560);
    Selection s = page.Select(150);
    ASSERT_EQ(s.blocks.size(), 3u) << Describe(s.blocks);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_TEXT).size(), 2u);
    EXPECT_EQ(s.OfKind(KRT9b_KIND_PHOTO).size(), 1u);
}

TEST(LayoutRules, CornersTouchingMakeOneComponent)
{
    // A staircase of pixels touching only at their corners is one thin diagonal, not specks.
    GlyphPage page(200, 200);
    for (int i = 0; i < 60; ++i)
        page.Fill(50 + i, 50 + i, 51 + i, 51 + i);
    Selection s = page.Select();
    ASSERT_EQ(s.blocks.size(), 1u) << Describe(s.blocks);
    EXPECT_EQ(s.blocks[0].rect.right - s.blocks[0].rect.left, 60);
}

} // namespace
