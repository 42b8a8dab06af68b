// Filter shapes, their cell lists and the five zones.
#include <gtest/gtest.h>

#include <memory>

#include "framework/filters/unsharp/AusmShape.h"

using namespace ausm;

namespace {

// Builds filter shapes for given radii and compares their cells, reach and run ends with hand-made
// lists or a direct count, then checks how an image is cut into zones by that kind of reach.
// Cells() turns a cell list into coordinate pairs so that order and content are compared together.
// It reads just the counted cells, so the entry that closes a list has to be checked separately.
std::vector<std::pair<int, int>> Cells(const tagFILTER_LIST& l)
{
    std::vector<std::pair<int, int>> c;
    for (UInt32 i = 0; i < l.count; ++i)
        c.push_back({l.cell[i].dx, l.cell[i].dy});
    return c;
}

} // namespace

TEST(AusmShape, EightPointShapeAtTheRadiusLimits)
{
    auto s = std::make_unique<tagFILTER_INFO>();
    FilterSet8(s.get(), 1.5);
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Cells(s->list[kListAll]), (V{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(s->scope.top, 1u);
    FilterSet8(s.get(), 16.0);
    EXPECT_EQ(Cells(s->list[kListAll]),
              (V{{0, -16}, {-11, -11}, {11, -11}, {-16, 0}, {16, 0}, {-11, 11}, {11, 11}, {0, 16}}));
    EXPECT_EQ(s->scope.left, 16u);
    EXPECT_EQ(s->totalWeight, 8u);
    // The entry after the last cell closes the list, with weight 0 and the end offset, for loops
    // that run without a count.
    EXPECT_EQ(s->list[kListAll].cell[8].weight, 0u);
    EXPECT_EQ(s->list[kListAll].basicOffset[8], kOffsetEnd);
    // The same object is set again without clearing, so each call must replace the former cells.
    // Radius 2.9 is cut to 2 on the axes, and its diagonal, int(2.05), is 2 as well.
    FilterSet4a(s.get(), 2.9);
    EXPECT_EQ(Cells(s->list[kListAll]), (V{{0, -2}, {-2, 0}, {2, 0}, {0, 2}}));
    FilterSet4b(s.get(), 2.9);
    EXPECT_EQ(Cells(s->list[kListAll]), (V{{-2, -2}, {2, -2}, {-2, 2}, {2, 2}}));
}

TEST(AusmShape, CircleListsSplitIntoRunEnds)
{
    auto s = std::make_unique<tagFILTER_INFO>();
    for (double r : {1.5, 2.5, 7.3, 16.0}) {
        FilterSetCircle(s.get(), r);
        const tagFILTER_LIST& all = s->list[kListAll];
        // Inner cells are those with a right neighbour in the same row. For radius 1.5 that makes
        // 9 = 6 inner + 3 right ends.
        EXPECT_EQ(all.count, s->list[kListInner].count + s->list[kListRightEnds].count);
        // One run per row: as many left ends as right ends as rows.
        EXPECT_EQ(s->list[kListLeftEnds].count, s->list[kListRightEnds].count);
        EXPECT_EQ(s->list[kListRightEnds].count, 2 * s->scope.top + 1);
        EXPECT_EQ(s->totalWeight, all.count);
        // Counts the cells again straight from the circle's inequality, independent of the lists.
        UInt32 n = 0;
        for (int dy = -16; dy <= 16; ++dy)
            for (int dx = -16; dx <= 16; ++dx)
                n += dx * dx + dy * dy <= r * r;
        EXPECT_EQ(all.count, n);
        for (UInt32 i = 1; i < all.count; ++i)   // row-major
            EXPECT_TRUE(all.cell[i].dy > all.cell[i - 1].dy ||
                        (all.cell[i].dy == all.cell[i - 1].dy && all.cell[i].dx > all.cell[i - 1].dx));
    }
    FilterSetCircle(s.get(), 16.0);
    EXPECT_EQ(s->scope.top, 16u);
    // The first index is dy + 16 and the second dx + 16.
    EXPECT_EQ(s->attribute[16][0], kCellIn | kCellLeftEnd);   // (-16, 0) starts its run
    EXPECT_EQ(s->attribute[0][16], kCellIn | kCellLeftEnd | kCellRightEnd);   // (0, -16) alone
}

TEST(AusmShape, Zones)
{
    tagAUSM_IMAGE_INFO_EX image;
    image.width = 100;
    image.height = 50;
    tagZONE_INFO z;
    // The reach is given as top, bottom, left, right. The centre keeps 100 - 5 - 6 = 89 columns
    // and 50 - 3 - 4 = 43 rows.
    DivideImage(image, {3, 4, 5, 6}, &z);
    auto rect = [](const tagAUSM_IMAGE_INFO_EX& r) {
        return std::vector<UInt32>{r.originX, r.originY, r.width, r.height};
    };
    EXPECT_EQ(rect(z.zone[kZoneTop]), (std::vector<UInt32>{0, 0, 100, 3}));
    EXPECT_EQ(rect(z.zone[kZoneBottom]), (std::vector<UInt32>{0, 46, 100, 4}));
    EXPECT_EQ(rect(z.zone[kZoneLeft]), (std::vector<UInt32>{0, 3, 5, 43}));
    EXPECT_EQ(rect(z.zone[kZoneCentre]), (std::vector<UInt32>{5, 3, 89, 43}));
    EXPECT_EQ(rect(z.zone[kZoneRight]), (std::vector<UInt32>{94, 3, 6, 43}));
    // Narrow and low: no centre; the right strip begins where the left one ends, the bottom
    // strip takes its reach and the top strip the rest.
    image.width = 8;
    image.height = 5;
    // Top and bottom need 3 + 4 rows but only 5 exist, so the bottom takes 4 and the top 1.
    // Across, the left strip takes 5 of 8 columns and the right one the other 3.
    DivideImage(image, {3, 4, 5, 6}, &z);
    EXPECT_EQ(rect(z.zone[kZoneBottom]), (std::vector<UInt32>{0, 1, 8, 4}));
    EXPECT_EQ(rect(z.zone[kZoneTop]), (std::vector<UInt32>{0, 0, 8, 1}));
    EXPECT_EQ(z.zone[kZoneCentre].height, 0u);
    EXPECT_EQ(rect(z.zone[kZoneLeft]), (std::vector<UInt32>{0, 1, 5, 0}));
    EXPECT_EQ(rect(z.zone[kZoneRight]), (std::vector<UInt32>{5, 1, 3, 0}));
    EXPECT_EQ(z.zone[kZoneCentre].width, 0u);

    tagAUSM_IMAGE_INFO_EX zone = z.zone[kZoneBottom], area;
    area.originY = 3;
    area.height = 10;
    area.width = 4;
    area.originX = 2;
    ResizeZone(&zone, area);
    // The zone holds rows 1 to 4 and the area rows 3 to 12, so rows 3 and 4 are shared. Columns 2
    // to 5 lie wholly inside.
    EXPECT_EQ(rect(zone), (std::vector<UInt32>{2, 3, 4, 2}));
    // An area below the zone must give height 0; a plain unsigned subtraction would wrap to a huge
    // height.
    area.originY = 40;
    ResizeZone(&zone, area);
    EXPECT_EQ(zone.height, 0u);
}
