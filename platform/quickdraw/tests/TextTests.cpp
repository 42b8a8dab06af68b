// Text: widths and glyph pixels against FreeType used directly by the test, styles, modes,
// truncation and line breaks.
#include "QDTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

using namespace qdt;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The test's own rasteriser: DejaVu through FreeType, black text over white.
class Reference {
public:
    // On failure m_face stays null. The measuring and rendering methods use it unchecked, so they
    // need ok() to be true.
    explicit Reference(const char* file, int size)
    {
        FT_Init_FreeType(&m_lib);
        std::string path = std::string(kDejaVu) + file;
        if (FT_New_Face(m_lib, path.c_str(), 0, &m_face) != 0) m_face = nullptr;
        // A width of 0 tells FreeType to use the height for both.
        if (m_face) FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(size));
    }
    ~Reference()
    {
        // A face belongs to its library, so it has to be released first.
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    bool ok() const { return m_face != nullptr; }
    int Advance(char c)
    {
        FT_Load_Char(m_face, FT_ULong(c), FT_LOAD_DEFAULT);
        // FreeType counts advances in 64ths of a pixel. Adding 32 before the shift rounds to the
        // nearest pixel: 530 (8.28 pixels) gives 8, 544 (8.5 pixels) gives 9.
        return int((m_face->glyph->advance.x + 32) >> 6);
    }
    // Adds advances that are already rounded, with no kerning. Rounding the total instead could
    // differ by some pixels on a long string.
    int Width(const std::string& s)
    {
        int w = 0;
        for (char c : s) w += Advance(c);
        return w;
    }
    // Coverage image of s with its pen starting at (x, baseline).
    std::vector<uint8_t> Render(const std::string& s, int width, int height, int x, int baseline)
    {
        std::vector<uint8_t> cov(size_t(width * height), 0);
        for (char c : s) {
            FT_Load_Char(m_face, FT_ULong(c), FT_LOAD_RENDER);
            FT_GlyphSlot g = m_face->glyph;
            for (unsigned gy = 0; gy < g->bitmap.rows; ++gy)
                for (unsigned gx = 0; gx < g->bitmap.width; ++gx) {
                    // bitmap_top counts upwards from the baseline while rows count downwards,
                    // hence the subtraction: with baseline 17 and a top of 10, the glyph's first
                    // row is 7.
                    int px = x + g->bitmap_left + int(gx), py = baseline - g->bitmap_top + int(gy);
                    if (px >= 0 && px < width && py >= 0 && py < height) {
                        uint8_t v = g->bitmap.buffer[gy * unsigned(g->bitmap.pitch) + gx];
                        uint8_t& d = cov[size_t(py * width + px)];
                        // Neighbouring glyphs can overlap. Taking the larger value keeps a later
                        // glyph's empty pixels from erasing ink that is already there.
                        d = std::max(d, v);
                    }
                }
            // The same rounding as Advance, so each glyph starts on a whole pixel and the pen ends
            // where Width says.
            x += int((g->advance.x + 32) >> 6);
        }
        return cov;
    }
    // Ascent and Descent round up, so that a partly used row counts: 774 64ths (12.1 pixels) gives
    // 13. FreeType's descender is negative below the baseline, so Descent negates it first.
    int Ascent() const { return int((m_face->size->metrics.ascender + 63) >> 6); }
    int Descent() const { return int((-m_face->size->metrics.descender + 63) >> 6); }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// Builds a Pascal string, a length byte followed by the characters with no closing zero. "abc"
// becomes 3, a, b, c. The single length byte limits the text to 255 characters.
std::vector<unsigned char> P(const char* s)
{
    std::vector<unsigned char> p(1 + std::strlen(s));
    p[0] = (unsigned char)std::strlen(s);
    std::memcpy(p.data() + 1, s, p[0]);
    return p;
}

}  // namespace

TEST(Text, WidthsAreTheFontsAdvances)
{
    World w(10, 10);
    struct Case {
        SInt16 font;
        Style face;
        const char* file;
    };
    // Each row pairs a font number and style with the DejaVu file whose advances must come out.
    // Bold, italic and condensed are expected from real font files, not from a widened or slanted
    // plain face.
    const Case cases[] = {
        {applFont, normal, "DejaVuSans.ttf"},
        {systemFont, bold, "DejaVuSans-Bold.ttf"},
        {kFontIDTimes, normal, "DejaVuSerif.ttf"},
        {kFontIDMonaco, italic, "DejaVuSansMono-Oblique.ttf"},
        {kFontIDGeneva, condense, "DejaVuSansCondensed.ttf"},
    };
    for (const Case& c : cases) {
        Reference ref(c.file, 14);
        // Ends the test when the font file is missing, before the null face is used.
        ASSERT_TRUE(ref.ok()) << c.file;
        TextFont(c.font);
        TextFace(c.face);
        TextSize(14);
        auto s = P("Velmora 5710K scan");
        EXPECT_EQ(StringWidth(s.data()), ref.Width("Velmora 5710K scan")) << c.file;
        EXPECT_EQ(CharWidth('W'), ref.Advance('W')) << c.file;
        // Starts at offset 2 and takes 7 characters, so the two leading x must not count.
        EXPECT_EQ(TextWidth("xxVelmora", 2, 7), ref.Width("Velmora")) << c.file;
    }
    TextFace(normal);
    TextFont(applFont);
    auto s = P("Wide text here");
    SInt16 plain = StringWidth(s.data());
    TextFace(bold);
    EXPECT_GT(StringWidth(s.data()), plain);
    TextFace(condense);
    EXPECT_LT(StringWidth(s.data()), plain);
}

TEST(Text, DrawStringMatchesAnIndependentRendering)
{
    const int width = 90, height = 24, x0 = 3, baseline = 17;
    World w(width, height);
    TextFont(applFont);
    TextSize(13);
    // The pen's vertical position is the baseline, the same origin that Render takes.
    MoveTo(x0, baseline);
    auto s = P("Scan 42g");
    DrawString(s.data());
    Reference ref("DejaVuSans.ttf", 13);
    std::vector<uint8_t> cov = ref.Render("Scan 42g", width, height, x0, baseline);
    // Only the largest difference is kept, so a mismatch gives one failure instead of one for each
    // of the 2160 pixels.
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int want = 255 - cov[size_t(y * width + x)];
            worst = std::max(worst, std::abs(int(w.at(x, y).r) - want));
        }
    EXPECT_LE(worst, 1);  // black over white: the grey is the coverage
    Point pen;
    GetPen(&pen);
    // Drawing has to leave the pen after the last glyph, so that a following DrawString carries on
    // from there.
    EXPECT_EQ(pen.h, x0 + ref.Width("Scan 42g"));

    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(info.ascent, ref.Ascent());
    EXPECT_EQ(info.descent, ref.Descent());
    EXPECT_GT(info.widMax, 0);
}

TEST(Text, ModesAndColours)
{
    World w(60, 24);
    RGBColor grey = Rgb(128, 128, 128);
    // A grey background lets the filled text box be told from the white around it.
    RGBBackColor(&grey);
    auto s = P("Hi");
    TextSize(16);
    // Copy mode fills the text's box with the background.
    TextMode(srcCopy);
    MoveTo(2, 20);
    DrawString(s.data());
    FontInfo info;
    GetFontInfo(&info);
    // Keeps the row just above the box, 19 - ascent, from becoming negative in the checks below.
    ASSERT_LT(info.ascent, 20);
    EXPECT_EQ(w.at(3, 20 - info.ascent), (RGB8{128, 128, 128}));  // above the capitals, in the box
    // The first column to the right of the box, then the first row above it: the fill must stop at
    // both.
    EXPECT_EQ(w.at(2 + StringWidth(s.data()), 20 - info.ascent), kWhite);
    EXPECT_EQ(w.at(3, 19 - info.ascent), kWhite);
    // Or mode leaves the background alone; grayish text is lighter than plain text.
    RGBColor white = Rgb(255, 255, 255);
    RGBBackColor(&white);
    TextMode(srcOr);
    MoveTo(30, 15);
    DrawString(s.data());
    int darkest = 255;
    for (int y = 0; y < 24; ++y)
        for (int x = 30; x < 45; ++x) darkest = std::min<int>(darkest, w.at(x, y).r);
    EXPECT_EQ(darkest, 0);
    EXPECT_EQ(w.at(59, 1), kWhite);
    // Drawing now goes to this new World, so the text size is set again and the pen positions
    // count from its own corner.
    World dim(30, 20);
    TextSize(16);
    TextMode(grayishTextOr);
    MoveTo(2, 15);
    DrawString(s.data());
    int dimmest = 255;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) dimmest = std::min<int>(dimmest, dim.at(x, y).r);
    // Both limits matter: something was drawn, yet no pixel is darker than about half grey.
    EXPECT_GE(dimmest, 120);
    EXPECT_LT(dimmest, 255);
    // Xor twice leaves nothing.
    TextMode(srcXor);
    Rect all = R(0, 0, 30, 20);
    // Removes the grayish text first, since the final check expects the whole World to be white.
    EraseRect(&all);
    MoveTo(2, 15);
    DrawString(s.data());
    // The first DrawString moved the pen, and the second pass must hit exactly the same pixels to
    // undo them.
    MoveTo(2, 15);
    DrawString(s.data());
    EXPECT_TRUE(MatchesEverywhere(dim, [](int, int) { return kWhite; }));
}

TEST(Text, TruncStringCutsWithAnEllipsis)
{
    World w(10, 10);
    TextFont(applFont);
    TextSize(12);
    struct Case {
        const char* text;
        TruncCode where;
        int width;
        const char* expected;  // \xC9 is the ellipsis
        SInt16 result;
    };
    // The full width is measured here so that the first case can offer exactly enough room, which
    // must not count as truncation.
    auto full = P("Macintosh HD:Users:scan:Desktop:picture.pict");
    SInt16 fullWidth = StringWidth(full.data());
    // A null expected text means that the exact cut is left open and only the rules checked at the
    // end of the loop apply.
    const Case cases[] = {
        {"Macintosh HD:Users:scan:Desktop:picture.pict", truncEnd, fullWidth, "Macintosh HD:Users:scan:Desktop:picture.pict", notTruncated},
        {"Macintosh HD:Users:scan:Desktop:picture.pict", truncEnd, 60, nullptr, truncated},
        {"Macintosh HD:Users:scan:Desktop:picture.pict", truncMiddle, 80, nullptr, truncated},
        {"abc", truncEnd, 0, "", truncated},
    };
    for (const Case& c : cases) {
        auto s = P(c.text);
        Str255 str;
        // TruncString changes the string in place, so each case works on its own copy, length byte
        // included.
        std::memcpy(str, s.data(), s.size());
        EXPECT_EQ(TruncString(SInt16(c.width), str, c.where), c.result) << c.text << " " << c.width;
        EXPECT_LE(StringWidth(str), c.width);
        std::string got(reinterpret_cast<char*>(str + 1), str[0]);
        if (c.expected) {
            EXPECT_EQ(got, c.expected);
        }
        // The empty result for width 0 has no ellipsis and skips these checks.
        if (c.result == truncated && got.size() > 1) {
            size_t dots = got.find('\xC9');
            ASSERT_NE(dots, std::string::npos);
            std::string text = c.text;
            // What stands before the ellipsis must be the start of the original and what follows
            // it the original's end. Only a cut in the middle may leave such an end.
            EXPECT_EQ(text.substr(0, dots), got.substr(0, dots));
            std::string tail = got.substr(dots + 1);
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
            EXPECT_EQ(tail.empty(), c.where != truncMiddle);
        }
    }
}

TEST(Text, StyledLineBreakBreaksAtSpacesOrCharacters)
{
    World w(10, 10);
    TextFont(applFont);
    TextSize(12);
    char text[] = "one two three four";
    SInt32 len = SInt32(std::strlen(text));
    // The room ends inside "three", so the break has to fall back to the last space.
    SInt16 upToThree = TextWidth(text, 0, 12);  // "one two thre"
    Fixed width = Fixed(upToThree) << 16;
    // Going in, a value other than zero marks the first run on a line, where a word too long for
    // it may be split. The call overwrites it with the break position, so it is set again before
    // each call.
    SInt32 offset = 1;
    EXPECT_EQ(StyledLineBreak(text, len, 0, len, 0, &width, &offset), smBreakWord);
    EXPECT_EQ(offset, 8);  // after "one two "

    // A single long word on a fresh line breaks between characters.
    char word[] = "abcdefghijklmnopqrstuvwxyz";
    // Exactly five letters fit and there is no space to fall back to.
    width = Fixed(TextWidth(word, 0, 5)) << 16;
    offset = 1;
    EXPECT_EQ(StyledLineBreak(word, 26, 0, 26, 0, &width, &offset), smBreakChar);
    EXPECT_EQ(offset, 5);

    // A run that fits reports overflow and leaves the width that remains.
    width = Fixed(1000) << 16;
    offset = 1;
    // The run ends at 3, so only "one" is measured, and its width is taken off the room in place.
    EXPECT_EQ(StyledLineBreak(text, len, 0, 3, 0, &width, &offset), smBreakOverflow);
    EXPECT_EQ(offset, 3);
    // Fixed holds whole pixels in its upper 16 bits.
    EXPECT_EQ(width >> 16, 1000 - TextWidth(text, 0, 3));
}

TEST(Text, JustifiedTextSpreadsTheSlopOverSpaces)
{
    World w(200, 20);
    TextSize(12);
    const char* text = "a b c";
    SInt16 natural = TextWidth(text, 0, 5);
    MoveTo(0, 15);
    // The 20 extra pixels are shared by the two spaces, and the pen must end past all of them. The
    // equal points are scale ratios of 1 to 1.
    DrawJustified(text, 5, Fixed(20) << 16, 0, Point{1, 1}, Point{1, 1});
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, natural + 20);
}

TEST(Text, FontNamesAndNumbers)
{
    struct Case {
        const char* name;
        SInt16 id;
    };
    const Case cases[] = {{"Lucida Grande", systemFont}, {"Geneva", kFontIDGeneva}, {"Monaco", kFontIDMonaco},
                          {"Times", kFontIDTimes}, {"Helvetica", kFontIDHelvetica}, {"Nonesuch", 0}};
    for (const Case& c : cases) {
        auto p = P(c.name);
        // Starts at a number that no case expects, so a call that leaves it untouched fails, even
        // for the unknown name, which must give 0.
        SInt16 id = -1;
        GetFNum(p.data(), &id);
        EXPECT_EQ(id, c.id) << c.name;
    }
    Str255 name;
    GetFontName(kFontIDCourier, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier");
    EXPECT_TRUE(RealFont(systemFont, 12));
    EXPECT_TRUE(RealFont(kFontIDMonaco, 9));
    EXPECT_FALSE(RealFont(999, 12));
}
