// The 0x10400 reader through Vora2BandHeight and Vora2Execute: the extra rows of a record,
// which table decides what, and every malformed value refused.
#include <gtest/gtest.h>

#include "framework/filters/dustscratch/Vora2Param.h"
#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"

using namespace vora2_test;

namespace {

int Height(const Block& block, UInt16 type, UInt32* extra, UInt32 res = 400, UInt16 level = 0)
{
    const std::vector<uint8_t> f = block.file();
    return Vora2BandHeight(extra, res, res, level, type, kProduct.data(), f.data(),
                           UInt32(f.size()));
}

} // namespace

TEST(Vora2Param, BandHeightAnswersTheRecordsExtraRows)
{
    Block block;
    UInt32 extra = 0;
    ASSERT_EQ(Height(block, 0x2000, &extra), 0);    // copy
    EXPECT_EQ(extra, 1u);
    ASSERT_EQ(Height(block, 0x3000, &extra), 0);    // photo, radius 2.5
    EXPECT_EQ(extra, 6u);
    ASSERT_EQ(Height(block, 0x1000, &extra), 0);    // text, radius 2.5
    EXPECT_EQ(extra, 5u);
    // The cross of a radius below 1 reaches a row above and below: the text destination can
    // hold two rows more than its band, so the record answers 3, not 1.
    block.text[0].radius10 = 5;
    ASSERT_EQ(Height(block, 0x1000, &extra), 0);
    EXPECT_EQ(extra, 3u);
    block.photo[0].radius10 = 5;
    ASSERT_EQ(Height(block, 0x3000, &extra), 0);
    EXPECT_EQ(extra, 2u);
}

TEST(Vora2Param, RecordHoldsTheValuesOfItsPair)
{
    Block block;
    block.photo.insert(block.photo.begin(), {400, 1, 3, 7, 300, 10, 20, 30, 40, 55, 9});
    const std::vector<uint8_t> f = block.file();
    tagVORA2_PARAM r{};
    ASSERT_EQ(Vora2Param(&r, 400, 1, 0x3001, kProduct.data(), f.data(), UInt32(f.size()), 1), 0);
    EXPECT_EQ(r.mode, kModePhoto);
    EXPECT_EQ(r.probeNear, 3);
    EXPECT_EQ(r.probeFar, 7);
    EXPECT_EQ(r.edgeThreshold, 300);
    EXPECT_EQ(r.levelWidthR, 10);
    EXPECT_EQ(r.dominancePercent, 20);
    EXPECT_EQ(r.levelWidthG, 30);
    EXPECT_EQ(r.levelWidthB, 40);
    EXPECT_DOUBLE_EQ(r.photoRadius, 5.5);
    EXPECT_EQ(r.minDeviation, 9);
    EXPECT_DOUBLE_EQ(r.gamma, 2.2);
    EXPECT_EQ(r.timeStamp, 0x1234u);
    EXPECT_EQ(r.filterSize, 12u);
    ASSERT_EQ(Vora2Param(&r, 400, 0, 0x1000, kProduct.data(), f.data(), UInt32(f.size()), 1), 0);
    EXPECT_EQ(r.mode, kModeText);
    EXPECT_DOUBLE_EQ(r.textRadius, 2.5);
    EXPECT_EQ(r.darkSpeck.contrast, 48);
    EXPECT_EQ(r.brightSpeck.percent, 55);
}

TEST(Vora2Param, TablesDecideInTheirOrder)
{
    UInt32 extra = 0;
    Block block;
    // The last entry for a type sets the mode.
    block.types = {{0x3000, 0}, {0x3000, 2}, {0, 1}, {0x1000, 1}, {0x2000, 1}, {0xF000, 1}};
    ASSERT_EQ(Height(block, 0x3000, &extra), 0);
    EXPECT_EQ(extra, 5u);
    // Without the resolution in table 1 the scan fails with 21, whatever tables 3 and 4 hold.
    block = Block{};
    block.resolutions = {800};
    EXPECT_EQ(Height(block, 0x3000, &extra), kVora2NoResolution);
    EXPECT_EQ(Height(block, 0x2000, &extra), kVora2NoResolution);
    // A type that table 2 does not list.
    block = Block{};
    block.types = {{0x3000, 1}};
    EXPECT_EQ(Height(block, 0x1000, &extra), kVora2DocumentType);
    // A listed resolution and type without a pair.
    block = Block{};
    block.resolutions = {400, 800};
    EXPECT_EQ(Height(block, 0x3000, &extra, 800), 216);
    EXPECT_EQ(Height(block, 0x1000, &extra, 400, 2), 216);
    EXPECT_EQ(Height(block, 0x2000, &extra, 800), 0);   // copy needs no pair
    // A mode that is none of the three.
    block = Block{};
    block.types.push_back({0x3000, 3});
    EXPECT_EQ(Height(block, 0x3000, &extra), 216);
}

TEST(Vora2Param, InvalidPairsAreRefused)
{
    struct Case {
        const char* what;
        void (*spoil)(Block&);
        UInt16 type;
    } cases[] = {
        {"near probe past 32", [](Block& b) { b.photo[0].probeNear = 33, b.photo[0].probeFar = 33; }, 0x3000},
        {"far probe past 32", [](Block& b) { b.photo[0].probeFar = 33; }, 0x3000},
        {"far probe nearer than near", [](Block& b) { b.photo[0].probeNear = 3; }, 0x3000},
        {"threshold past 765", [](Block& b) { b.photo[0].edgeThreshold = 766; }, 0x3000},
        {"dominance past 100", [](Block& b) { b.photo[0].dominance = 101; }, 0x3000},
        {"photo radius below 0.5", [](Block& b) { b.photo[0].radius10 = 4; }, 0x3000},
        {"photo radius past 32", [](Block& b) { b.photo[0].radius10 = 321; }, 0x3000},
        {"gamma denominator 0", [](Block& b) { b.gammaDenominator = 0; }, 0x3000},
        {"gamma below 0.1", [](Block& b) { b.gammaNumerator = 1, b.gammaDenominator = 11; }, 0x3000},
        {"gamma past 4", [](Block& b) { b.gammaNumerator = 41, b.gammaDenominator = 10; }, 0x3000},
        {"tone window of no width", [](Block& b) { b.photo[0].widthB = 0; }, 0x3000},
        {"text radius past 32", [](Block& b) { b.text[0].radius10 = 321; }, 0x1000},
        {"dark contrast below band", [](Block& b) { b.text[0].dark[0] = 39; }, 0x1000},
        {"bright band below keep", [](Block& b) { b.text[0].bright[2] = 41; }, 0x1000},
        {"dark percent past 100", [](Block& b) { b.text[0].dark[3] = 101; }, 0x1000},
        {"product tag", [](Block& b) { b.tag = "GGPPSB  "; }, 0x2000},
        {"block version", [](Block& b) { b.version = 0x20000; }, 0x2000},
    };
    for (const Case& c : cases) {
        Block block;
        c.spoil(block);
        UInt32 extra = 77;
        EXPECT_EQ(Height(block, c.type, &extra), 216) << c.what;
        EXPECT_EQ(extra, 77u) << c.what;
    }
    // The bounds themselves are accepted.
    Block block;
    block.photo[0] = {400, 0, 32, 32, 765, 1, 100, 1, 1, 320, 0};
    block.gammaNumerator = 40;
    block.gammaDenominator = 10;
    block.text[0] = {400, 0, 0, {40, 40, 40, 100}, {0, 0, 0, 0}};
    UInt32 extra = 0;
    EXPECT_EQ(Height(block, 0x3000, &extra), 0);
    EXPECT_EQ(extra, 65u);
    EXPECT_EQ(Height(block, 0x1000, &extra), 0);
}

TEST(Vora2Param, FileAndRequestFaults)
{
    Block block;
    std::vector<uint8_t> f = block.file();
    UInt32 extra = 0;
    auto height = [&](const std::vector<uint8_t>& file, UInt32 x, UInt32 y, UInt16 level,
                      UInt16 type, const char* product = kProduct.data()) {
        return Vora2BandHeight(&extra, x, y, level, type, product, file.data(),
                               UInt32(file.size()));
    };
    EXPECT_EQ(height(f, 400, 800, 0, 0x3000), kVora2Resolutions);
    EXPECT_EQ(height(f, 400, 400, 3, 0x3000), kVora2Level);
    EXPECT_EQ(height(f, 400, 400, 0, 0x4000), kVora2DocumentType);
    EXPECT_EQ(height(f, 400, 400, 0, 0x3001), 0);   // only the class counts
    EXPECT_EQ(Vora2BandHeight(&extra, 400, 400, 0, 0x3000, kProduct.data(), nullptr, 10), 208);
    EXPECT_EQ(Vora2BandHeight(&extra, 400, 400, 0, 0x3000, kProduct.data(), f.data(), 0), 208);
    EXPECT_EQ(Vora2BandHeight(nullptr, 400, 400, 0, 0x3000, kProduct.data(), f.data(),
                              UInt32(f.size())),
              kVora2NullPointer);
    EXPECT_EQ(height(f, 400, 400, 0, 0x3000, "QZ-71045K-------"), 214);

    // The product entry's device-type option is not looked at.
    block.devTypeOption = 0x1080;
    EXPECT_EQ(height(block.file(), 400, 400, 0, 0x3000), 0);

    std::vector<uint8_t> g = f;
    g[0] = 'X';
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 209);
    g = f;
    g.push_back(0);
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 210);
    g = f;
    crafted::Put32(g, 32, 0x10A00);                 // the directory names another module
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 211);
    g = f;
    crafted::Put16(g, 36, 1);                       // sub id 1 is skipped
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 211);
    g = f;
    crafted::Put32(g, 44, 0xFFFFFF00);              // the module block lies past the file
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 212);
    g = f;
    crafted::Put32(g, 40, UInt32(f.size()));        // blockSize reaching past the file
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 212);
    g = f;
    g[48] = 'X';                                    // module tag
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 213);
    g = f;
    crafted::Put32(g, 48 + 16, 0x7FFFFFFF);         // product count past the block
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 0);   // the first entry is found before
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000, "QZ-71045K-------"), 212);
    g = f;
    crafted::Put32(g, 80 + 24, 100000);             // product block size past its module
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 215);
    g = f;
    g[g.size() - 1] = 'x';                          // trailer text
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 216);
    g = f;
    crafted::Put32(g, 112 + 32 + 32 + 96, 0x01000000);   // table 3's count
    EXPECT_EQ(height(g, 400, 400, 0, 0x3000), 216);
}
