// The clean-up of the labels: fills, merges, small areas and the areas around the corners.
#include "framework/detection/MultiPhotoCleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace caps {
// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace multi_photo_cleanup_tests {

using namespace mc;

// A label image from rows of characters: '.' is 0, a digit its label.
LabelImage FromRows(const std::vector<std::string>& rows)
{
    LabelImage image;
    image.width = int(rows[0].size());
    image.height = int(rows.size());
    image.labels = StWorkBlock<int32_t>(image.size());
    int32_t highest = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            image.at(x, y) = c == '.' ? 0 : c - '0';
            highest = std::max(highest, image.at(x, y));
        }
    image.count = highest + 1;
    return image;
}

std::vector<std::string> Rows(const LabelImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x)
            row += image.at(x, y) == 0 ? '.' : char('0' + image.at(x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(MultiPhotoCleanup, TheRowFillJoinsAGapBetweenPixelsOfOneLabel)
{
    LabelImage image = FromRows({"..1.22..1.3.3", "............."});
    ASSERT_EQ(RowFill(image), kMcDone);
    EXPECT_EQ(Rows(image)[0], "..1111111.333");
    image = FromRows({"1.2", ".3.", "1.4"});
    ASSERT_EQ(ColumnFill(image), kMcDone);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"1.2", "13.", "1.4"}));
}

TEST(MultiPhotoCleanup, TouchingAreasMergeIntoTheSmallerLabel)
{
    LabelImage image = FromRows({"11..", "22.3", "..33", "...."});
    ASSERT_EQ(MergeTouching(image, true), kMcDone);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"11..", "11.2", "..22", "...."}));
    EXPECT_EQ(image.count, 3);
    // The last column and row are not looked at.
    image = FromRows({"...1", "...2", "3..."});
    ASSERT_EQ(MergeTouching(image, true), kMcDone);
    EXPECT_EQ(image.count, 4);
    image = FromRows({"1...", "..23", "45.."});
    ASSERT_EQ(MergeTouching(image, false), kMcDone);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"1...", "..22", "34.."}));
}

TEST(MultiPhotoCleanup, AreasBelowTheNoiseSizeVanish)
{
    LabelImage image = FromRows({"11.2", "11.2", "...3", "4.33"});
    ASSERT_EQ(DropSmallAreas(image, 3), kMcDone);
    EXPECT_EQ(Rows(image), (std::vector<std::string>{"11..", "11..", "...2", "..22"}));
    EXPECT_EQ(image.count, 3);
}

std::vector<std::string> Blank(int width, int height) { return std::vector<std::string>(size_t(height), std::string(size_t(width), '.')); }

TEST(MultiPhotoCleanup, ALabelAlongTheTopAndLeftEdgesTakesTheCorner)
{
    // A band across the top-left corner, meeting the top row and the left column beyond ten
    // pixels from the corner; another area elsewhere.
    std::vector<std::string> rows = Blank(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x + y >= 22 && x + y <= 25)
                rows[size_t(y)][size_t(x)] = '1';
    rows[20][20] = rows[20][21] = '2';
    LabelImage image = FromRows(rows);
    ASSERT_EQ(AbsorbCornerAreas(image), kMcDone);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x + y <= 25) {
                ASSERT_EQ(image.at(x, y), 1) << x << "," << y;
            }
    EXPECT_EQ(image.at(20, 20), 2);
    EXPECT_EQ(image.at(29, 29), 0);

    // Within the ten pixels of the corner the walks pass the band by.
    rows = Blank(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x + y >= 5 && x + y <= 7)
                rows[size_t(y)][size_t(x)] = '1';
    image = FromRows(rows);
    ASSERT_EQ(AbsorbCornerAreas(image), kMcDone);
    EXPECT_EQ(image.at(0, 0), 0);
}

TEST(MultiPhotoCleanup, BandsAcrossTheImage)
{
    // One label from the left edge to the right edge along the bottom grows up to the top.
    std::vector<std::string> rows = Blank(24, 20);
    for (int x = 0; x < 24; ++x)
        rows[size_t(15 + x % 3)][size_t(x)] = rows[16][size_t(x)] = '1';
    LabelImage image = FromRows(rows);
    ASSERT_EQ(AbsorbCornerAreas(image), kMcDone);
    for (int x = 0; x < 24; ++x)
        EXPECT_EQ(image.at(x, 0), 1) << x;
    EXPECT_EQ(image.at(5, 19), 0);
}

TEST(MultiPhotoCleanup, TheWholeCleanUpOnTwoPhotosAndNoise)
{
    // Two photos with holes and notches, a speck; after the clean-up two solid areas in raster
    // order of their first pixels.
    std::vector<std::string> rows = Blank(40, 30);
    auto box = [&](int x0, int y0, int x1, int y1, char c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                rows[size_t(y)][size_t(x)] = c;
    };
    box(15, 3, 30, 12, '1');
    box(18, 5, 25, 9, '.'); // a light patch inside
    box(3, 14, 14, 26, '2');
    box(3, 14, 6, 16, '.'); // a notch at its corner... left as it is
    box(8, 18, 9, 22, '3'); // a separate label inside it
    rows[28][35] = '4';
    LabelImage image = FromRows(rows);
    ASSERT_EQ(AfterLabelingProcess(image, 4), kMcDone);
    EXPECT_EQ(image.count, 3);
    EXPECT_EQ(image.at(20, 7), 1);
    EXPECT_EQ(image.at(8, 20), 2);
    EXPECT_EQ(image.at(35, 28), 0);
}

}  // namespace multi_photo_cleanup_tests
} // namespace caps

// A count whose byte size wraps 64 bits must not become a small block that the stage then
// fills as if it held every item.
TEST(MultiPhotoCleanup, AWorkBlockTooLargeForTheMemoryManagerIsEmpty)
{
    EXPECT_FALSE(StWorkBlock<int32_t>((uint64_t(1) << 62) + 1)); // 4 bytes after the wrap
    EXPECT_FALSE(StWorkBlock<int32_t>(uint64_t(1) << 29));       // 2 GiB: past kNewPtr's 32 bits
    EXPECT_EQ(WorkBlockShortage(), memFullErr);
    StWorkBlock<int32_t> small(16);
    ASSERT_TRUE(small);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(small[i], 0);
}
