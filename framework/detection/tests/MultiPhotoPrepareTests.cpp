// The first stages of the multi-photo search: the reduction to the work image, the border
// clean-up and the binarisation; and the settings they refuse.
#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoPrepare.h"
#include "framework/detection/MultiPhotoSearch.h"

#include "McTestImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace caps {
// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace multi_photo_prepare_tests {

using namespace mc;
using test::McTestImage;

MC_PARAM Settings()
{
    MC_PARAM p{};
    p.BasisResolution = 75;
    p.ImagePreprocessing_bkth = 10000;
    p.ImagePreprocessing_defth = 6000;
    p.ImagePreprocessing_len = 4;
    p.ImagePreprocessing_edge = 2;
    p.WhiteBlack_eth = 10000;
    p.WhiteBlack_sth = 6000;
    p.WhiteBlack_vth = 40000;
    p.WhiteBlack_start_edge = 0;
    p.WhiteBlack_end_edge = 3;
    return p;
}

uint16_t Expanded(int v) { return uint16_t(65535.0 * std::pow(v / 255.0, 1.8)); }

TEST(MultiPhotoReduction, ExpansionTableIsAPowerOfOnePointEight)
{
    uint16_t table[256];
    FillExpansionTable(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 65535);
    for (int i : {1, 64, 128, 200, 240})
        EXPECT_EQ(table[i], Expanded(i)) << i;
}

TEST(MultiPhotoReduction, WholeFactorsOfTheResolution)
{
    uint16_t table[256];
    FillExpansionTable(table);
    {
        // At the work resolution every source pixel is a work pixel.
        McTestImage source(6, 4, 24, 75);
        source.Set(2, 1, 10, 100, 200);
        WorkImage work;
        MC_PARAM p = Settings();
        p.ImagePreprocessing_len = p.ImagePreprocessing_edge = p.WhiteBlack_end_edge = 0;
        ASSERT_EQ(ImagePreprocessing(*source.info(), source.data(), p, work), kMcDone);
        EXPECT_EQ(work.width, 6);
        EXPECT_EQ(work.height, 4);
        const Pixel48 pixel = work.at(2, 1);
        EXPECT_EQ(pixel.red, table[10]);
        EXPECT_EQ(pixel.green, table[100]);
        EXPECT_EQ(pixel.blue, table[200]);
    }
    {
        // 102 x 9 at 300 dpi: 25 x 2 work pixels, each the truncated mean of a 4 x 4 block; the
        // last two columns and the last row are not used.
        McTestImage source(102, 9, 24, 300);
        source.Fill(0, 0, 102, 9, 100, 100, 100);
        source.Fill(4, 0, 8, 4, 0, 0, 0);
        source.Set(4, 0, 63, 0, 0); // block (1, 0): red sum 63, mean 3 (truncated)
        source.Fill(100, 0, 102, 9, 255, 255, 255);
        source.Fill(0, 8, 102, 9, 255, 255, 255);
        WorkImage work;
        MC_PARAM p = Settings();
        p.ImagePreprocessing_len = p.ImagePreprocessing_edge = p.WhiteBlack_end_edge = 0; // 2 rows high
        ASSERT_EQ(ImagePreprocessing(*source.info(), source.data(), p, work), kMcDone);
        EXPECT_EQ(work.width, 25);
        EXPECT_EQ(work.height, 2);
        EXPECT_EQ(work.at(1, 0).red, table[3]);
        EXPECT_EQ(work.at(1, 0).green, 0);
        EXPECT_EQ(work.at(24, 1).red, table[100]);
        EXPECT_EQ(work.at(0, 1).blue, table[100]);
    }
}

TEST(MultiPhotoReduction, AGreyPreviewGivesEqualChannels)
{
    McTestImage source(20, 20, 8, 150);
    for (int x = 0; x < 20; ++x)
        source.Fill(x, 0, x + 1, 20, uint8_t(x * 12), 0, 0);
    WorkImage work;
    ASSERT_EQ(ImagePreprocessing(*source.info(), source.data(), Settings(), work), kMcDone);
    ASSERT_EQ(work.width, 10);
    uint16_t table[256];
    FillExpansionTable(table);
    for (int x = 0; x < 10; ++x) {
        const Pixel48 p = work.at(x, 5);
        // Columns 2x and 2x + 1 hold 24x and 24x + 12.
        EXPECT_EQ(p.red, table[24 * x + 6]) << x;
        EXPECT_EQ(p.red, p.green);
        EXPECT_EQ(p.green, p.blue);
    }
}

TEST(MultiPhotoBorders, ADarkLeftMarginTakesTheColourInsideItsStep)
{
    const Pixel48 page{50000, 50000, 50000}, grey{30000, 30000, 30000}, dark{3000, 3000, 3000};
    WorkImage work = test::FlatWork(30, 20, 50000);
    test::FillWork(work, 0, 0, 2, 20, dark);  // the lid's edge
    test::FillWork(work, 2, 0, 4, 20, grey);  // a shadow before the page
    CleanDarkBorders(work, Settings());
    // From column 4 outwards the first step of 6000 or more lies between columns 3 and 4: in the
    // rows from the reach (4) down, columns 0 to 3 take column 4's colour.
    for (int y = 4; y < 19; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(work.at(x, y).green, page.green) << x << "," << y;
    // Above the reach the top pass cleans the columns whose first two pixels are dark, from the
    // row below the reach; the grey ones are not dark and stay.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(work.at(0, y).green, page.green) << y;
        EXPECT_EQ(work.at(2, y).green, grey.green) << y;
    }
}

TEST(MultiPhotoBorders, ADarkPhotoAtTheEdgeHasNoStepAndStays)
{
    const Pixel48 dark{3000, 3000, 3000};
    WorkImage work = test::FlatWork(30, 20, 50000);
    test::FillWork(work, 0, 5, 12, 15, dark);
    CleanDarkBorders(work, Settings());
    for (int y = 5; y < 15; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(work.at(x, y).green, dark.green) << x << "," << y;
    EXPECT_EQ(work.at(0, 4).green, 50000);
}

TEST(MultiPhotoBorders, ADarkTopBandTakesTheRowBelowTheReach)
{
    WorkImage work = test::FlatWork(30, 20, 50000);
    test::FillWork(work, 0, 0, 30, 2, Pixel48{3000, 3000, 3000});
    test::FillWork(work, 0, 5, 30, 6, Pixel48{45000, 45000, 45000});
    CleanDarkBorders(work, Settings());
    // The top pass stops at the first small step up from row 4 and gives rows 0 to 4 row 5.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(work.at(7, y).green, 45000) << y;
}

// Binarisation of a work image set by hand.
Bilevel Binarised(const WorkImage& work, const MC_PARAM& p = Settings())
{
    Bilevel b;
    EXPECT_EQ(WhiteBlack4Book(work, p, b), kMcDone);
    return b;
}

TEST(MultiPhotoBinarisation, PageIsBackgroundPhotosAreNot)
{
    WorkImage work = test::FlatWork(60, 30, 58000);
    test::FillWork(work, 10, 10, 20, 20, Pixel48{20000, 20000, 20000}); // dark
    test::FillWork(work, 25, 10, 35, 20, Pixel48{62000, 45000, 50000}); // bright but coloured
    test::FillWork(work, 40, 10, 50, 20, Pixel48{45000, 45000, 45000}); // bright grey, flat
    const Bilevel b = Binarised(work);
    EXPECT_EQ(b.at(15, 15), 0);
    EXPECT_EQ(b.at(30, 15), 0);
    EXPECT_EQ(b.at(45, 15), 255); // inside the flat grey: page
    EXPECT_EQ(b.at(40, 15), 0);   // its edge
    EXPECT_EQ(b.at(3, 3), 255);
    // The outer rows and columns take the page beyond them.
    EXPECT_EQ(b.at(0, 0), 255);
    EXPECT_EQ(b.at(59, 29), 255);
    EXPECT_EQ(b.at(0, 15), 255);
    // Sobel: the step between two bright levels is an edge; both sides away from it are page.
    WorkImage steps = test::FlatWork(40, 30, 58000);
    test::FillWork(steps, 20, 0, 40, 30, Pixel48{45000, 45000, 45000});
    const Bilevel s = Binarised(steps);
    EXPECT_EQ(s.at(19, 15), 0);
    EXPECT_EQ(s.at(20, 15), 0);
    EXPECT_EQ(s.at(10, 15), 255);
    EXPECT_EQ(s.at(30, 15), 255);
}

TEST(MultiPhotoBinarisation, TheCrossVoteDropsSpecksAndThinLines)
{
    MC_PARAM p = Settings();
    p.WhiteBlack_eth = 1 << 30; // no edges: only the luminance decides
    WorkImage work = test::FlatWork(40, 30, 58000);
    const Pixel48 dark{1000, 1000, 1000};
    work.at(10, 10) = dark;                      // a speck
    test::FillWork(work, 5, 15, 35, 16, dark);   // a line one pixel thick
    test::FillWork(work, 5, 20, 35, 22, dark);   // one two pixels thick
    const Bilevel b = Binarised(work, p);
    EXPECT_EQ(b.at(10, 10), 255);
    // The vote runs in place: a thin line is eaten from its end, pixel by pixel.
    for (int x = 5; x < 35; ++x)
        ASSERT_EQ(b.at(x, 15), 255) << x;
    for (int x = 5; x < 35; ++x) {
        ASSERT_EQ(b.at(x, 20), 0) << x;
        ASSERT_EQ(b.at(x, 21), 0) << x;
    }
}

TEST(MultiPhotoBinarisation, APhotoTouchingTheEdgeKeepsTouchingIt)
{
    WorkImage work = test::FlatWork(40, 30, 58000);
    test::FillWork(work, 0, 8, 15, 20, Pixel48{20000, 30000, 10000});
    const Bilevel b = Binarised(work);
    for (int y = 9; y < 19; ++y)
        ASSERT_EQ(b.at(0, y), 0) << y;
    EXPECT_EQ(b.at(0, 4), 255);
    EXPECT_EQ(b.at(0, 25), 255);
}

struct Refusal {
    const char* what;
    void (*change)(MC_PARAM&, MC_IMAGE_INFO&);
    const char* reason; // a word of the reason kept
};

TEST(MultiPhotoRefusals, SettingsAndImagesTheSearchCannotServe)
{
    // The work image is 40 x 30 (source 80 x 60 at 150 dpi, BasisResolution 75).
    const Refusal cases[] = {
        {"BasisResolution 0", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.BasisResolution = 0; }, "BasisResolution"},
        {"BasisResolution negative", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.BasisResolution = -75; }, "BasisResolution"},
        {"BasisResolution above the image's", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.BasisResolution = 151; }, "BasisResolution"},
        {"len at the height - 1", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.ImagePreprocessing_len = 29; }, "ImagePreprocessing_len"},
        {"len negative", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.ImagePreprocessing_len = -1; }, "ImagePreprocessing_len"},
        {"edge beyond the height", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.ImagePreprocessing_edge = 31; }, "ImagePreprocessing_edge"},
        {"start edge at the height - 1", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.WhiteBlack_start_edge = 29; }, "WhiteBlack_start_edge"},
        {"start edge negative", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.WhiteBlack_start_edge = -3; }, "WhiteBlack_start_edge"},
        {"end edge at the height - 1", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.WhiteBlack_end_edge = 29; }, "WhiteBlack_end_edge"},
        {"end edge the most negative", [](MC_PARAM& p, MC_IMAGE_INFO&) { p.WhiteBlack_end_edge = INT32_MIN; }, "WhiteBlack_end_edge"},
        {"16 bits a pixel", [](MC_PARAM&, MC_IMAGE_INFO& i) { i.bitsPerPixel = 16; }, "bits"},
        {"48 bits a pixel", [](MC_PARAM&, MC_IMAGE_INFO& i) { i.bitsPerPixel = 48; }, "bits"},
        {"rows shorter than the width", [](MC_PARAM&, MC_IMAGE_INFO& i) { i.rowBytes = 239; }, "rows"},
        {"smaller than a work pixel", [](MC_PARAM&, MC_IMAGE_INFO& i) { i.height = 1; }, "work pixel"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        McTestImage source(80, 60, 24, 150, 0);
        source.Fill(0, 0, 80, 60, 240, 240, 240);
        MC_PARAM p = Settings();
        MC_IMAGE_INFO info = *source.info();
        c.change(p, info);
        test::StSettings settings(p);
        MC_SEARCH_RESULT result{};
        EXPECT_EQ(MC_SearchOnImage(&info, source.data(), &result), kMcFailed);
        EXPECT_NE(std::string(LastRefusal()).find(c.reason), std::string::npos) << LastRefusal();
    }
    // At the limits the search runs.
    McTestImage source(80, 60, 24, 150, 0);
    source.Fill(0, 0, 80, 60, 240, 240, 240);
    MC_PARAM p = Settings();
    p.ImagePreprocessing_len = 28;
    p.ImagePreprocessing_edge = 30;
    p.WhiteBlack_start_edge = 28;
    p.WhiteBlack_end_edge = 28;
    test::StSettings settings(p);
    MC_SEARCH_RESULT result{};
    EXPECT_EQ(MC_SearchOnImage(source.info(), source.data(), &result), kMcDone);
    EXPECT_EQ(MC_SearchOnImage(nullptr, source.data(), &result), kMcFailed);
    EXPECT_EQ(MC_SearchOnImage(source.info(), nullptr, &result), kMcFailed);
    EXPECT_EQ(MC_SearchOnImage(source.info(), source.data(), nullptr), kMcFailed);
}

}  // namespace multi_photo_prepare_tests
} // namespace caps
