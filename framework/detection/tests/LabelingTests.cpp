// The area clean-up: labelling, filling large areas, removing small ones and the bands along
// the border.
#include "framework/detection/BlockLabeling.h"
#include "framework/detection/BlockBits.h"
#include "framework/detection/BlockPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace blocksel;

// A marked picture drawn as text: '#' content, '.' background.
class Marked {
public:
    explicit Marked(const std::vector<std::string>& rows)
        : m_width(int(rows[0].size())), m_height(int(rows.size())), m_pixels(size_t(m_width * m_height) * 3, 0)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                Work().Green(x, y) = rows[size_t(y)][size_t(x)] == '#' ? 0 : 255;
    }
    SWorkPicture Work() { return {m_pixels.data(), m_width, m_height}; }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows(size_t(m_height), std::string(size_t(m_width), '.'));
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (Work().Green(x, y) == 0)
                    rows[size_t(y)][size_t(x)] = '#';
        return rows;
    }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

TEST(BlockLabeling, AnAreaJoinedAgainAndAgainStaysOneArea)
{
    // In raster order the bars start three labels: the middle one (5 to 9 across row 2) meets
    // the right one, whose right leg keeps its own label down to row 5, where the bottom bar
    // from the left one meets it. Had that second meeting only re-pointed the right label, the
    // middle one's 7 pixels would be an area of their own, below the minimum of 10, and gone.
    Marked m({
        "...............",
        ".#...#...####..",
        ".#...#####..#..",
        ".#.......#..#..",
        ".#..........#..",
        ".############..",
        "...............",
    });
    ASSERT_EQ(Labeling(m.Work(), 10, 0, 0, 0, 0), noErr);
    EXPECT_EQ(m.Rows(), (std::vector<std::string>{
                            "...............",
                            ".############..",
                            ".############..",
                            ".############..",
                            ".############..",
                            ".############..",
                            "...............",
                        }));
}

TEST(BlockLabeling, SmallAreasGoAndLargeOnesAreFilled)
{
    Marked m({
        "..............",
        ".######.......",
        ".#....#....##.",
        ".#....#....##.",
        ".######.......",
        "..............",
    });
    ASSERT_EQ(Labeling(m.Work(), 10, 0, 0, 0, 0), noErr);
    EXPECT_EQ(m.Rows(), (std::vector<std::string>{
                            "..............",
                            ".######.......",
                            ".######.......",
                            ".######.......",
                            ".######.......",
                            "..............",
                        }));
}

TEST(BlockLabeling, ARowFillGoesOnThreePixelsBeyondItsEnd)
{
    // The left area ends at x = 3, so the scan of rows 1 and 2 goes on at x = 6 and fills the
    // right area only from its piece at x = 8: the gap at 6 and 7 stays, and no column fill
    // reaches it either.
    const std::vector<std::string> rows = {
        "............",
        ".###.#..#...",
        ".###.#..#...",
        ".....####...",
        "............",
    };
    Marked m(rows);
    ASSERT_EQ(Labeling(m.Work(), 4, 0, 0, 0, 0), noErr);
    EXPECT_EQ(m.Rows(), rows);
}

TEST(BlockLabeling, BordersAreClearedAndBandsRemoveWhatTouchesTheBorder)
{
    // As the marking leaves it: the outermost lines are content. An area touches the top edge
    // and reaches down beyond the band of 2 rows; another lies inside. Bands on the other
    // sides are one line deep (the bottom band, as the right one, takes one line more).
    Marked m({
        "############",
        "#...##.....#",
        "#...##.....#",
        "#...##.##..#",
        "#...##.##..#",
        "#..........#",
        "############",
    });
    ASSERT_EQ(Labeling(m.Work(), 3, 2, 1, 1, 1), noErr);
    // The area touching the top loses the rows within the band; the one inside stays.
    EXPECT_EQ(m.Rows(), (std::vector<std::string>{
                            "............",
                            "............",
                            "....##......",
                            "....##.##...",
                            "....##.##...",
                            "............",
                            "............",
                        }));
}

TEST(BlockLabeling, WithoutBandsOnlyTheOutermostLinesGo)
{
    Marked m({
        "############",
        "#...##.....#",
        "#...##.....#",
        "#..........#",
        "############",
    });
    ASSERT_EQ(Labeling(m.Work(), 3, 0, 0, 0, 0), noErr);
    std::vector<std::string> rows = m.Rows();
    EXPECT_EQ(rows[0], "............");
    EXPECT_EQ(rows[1].substr(4, 2), "##");
    EXPECT_EQ(rows[4], "............");
}

TEST(BlockLabeling, BandsWiderThanThePictureStayInside)
{
    Marked m({
        "#####",
        "#.#.#",
        "#####",
    });
    ASSERT_EQ(Labeling(m.Work(), 1, 100, 100, 100, 100), noErr);
    for (const std::string& row : m.Rows())
        EXPECT_EQ(row, ".....");
    Marked one({"#"});
    ASSERT_EQ(Labeling(one.Work(), 1, 5, 5, 5, 5), noErr);
    EXPECT_EQ(one.Rows()[0], ".");
}

TEST(BlockLabeling, ContentTouchingTheTopWithinItsBandLeavesTheOneBitPicture)
{
    // A dark patch in the top five rows of a white 75 dpi page (band of 6 rows) and a photo in
    // the middle.
    const int w = 120, h = 100;
    std::vector<uint8_t> rgb(size_t(w * h) * 3, 235);
    auto paint = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            std::fill_n(&rgb[size_t(y * w + x0) * 3], size_t(x1 - x0) * 3, uint8_t(50));
    };
    paint(30, 0, 70, 5);
    paint(40, 40, 90, 80);
    std::vector<uint8_t> bits(size_t(BitRowBytes(w) * h));
    auto run = [&](const SBinalizeThrData& data) {
        SBlockSource source{rgb.data(), kColorModeColor24, 1, w, h, 75};
        EXPECT_EQ(PrepareBlockBits(source, MarkLevels(data, false, 75), 128, 0, {bits.data(), w, h, BitRowBytes(w)}),
                  noErr);
    };
    auto content = [&](int x, int y) { return (bits[size_t(y * BitRowBytes(w) + x / 8)] & (0x80 >> (x % 8))) != 0; };
    run(SBinalizeThrData{{12, 8, 24, 170, 100, 6, 6, 4, 4}});
    for (int y = 0; y < 8; ++y)
        EXPECT_FALSE(content(50, y)) << y;
    EXPECT_TRUE(content(60, 60));
    // Without a top band the patch stays (but for the outermost row).
    run(SBinalizeThrData{{12, 8, 24, 170, 100, 0, 6, 4, 4}});
    EXPECT_TRUE(content(50, 2));
    EXPECT_TRUE(content(60, 60));
}

} // namespace
