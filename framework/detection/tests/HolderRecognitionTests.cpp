// Holder recognition on small constructed previews (the templates decoded onto the reduced
// preview, scored and mapped to holder codes, the fixed-position tests of two models kept on
// small previews), the negative/positive score, and the turned preview.
#include "framework/detection/HolderRecognition.h"

#include "framework/detection/RegionStats.h"
#include "framework/engine/MemoryBlocks.h"

#include "TestPreview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace caps {
namespace {

using test::TestPreview;

// Settings with templates of the given runs (one run list per template).
std::unique_ptr<CapsParameter> WithTemplates(const std::vector<std::vector<uint8_t>>& runs)
{
    auto p = std::make_unique<CapsParameter>();
    p->Scanner = kModel5710;
    p->FilmGuideNumber = int(runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        std::copy(runs[k].begin(), runs[k].end(), p->FilmGuideMap[k]);
    return p;
}

// A 4 x 3 reduced preview (64 x 48 pixels); block (bx, by) filled with grey v.
void FillBlock(TestPreview& preview, int bx, int by, uint16_t v)
{
    preview.FillGrey(bx * 16, by * 16, bx * 16 + 16, by * 16 + 16, v);
}

TEST(HolderRecognition, TemplateRunsDecodeIntoAlternatingMask)
{
    uint8_t runs[kFilmGuideMapBytes] = {3, 2, 4};
    uint8_t mask[9];
    DecodeFilmGuideMap(runs, mask, 9);
    const uint8_t expected[9] = {0, 0, 0, 255, 255, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(mask, mask + 9, expected));

    // A run of 0 still covers one pixel; runs that end before the mask is full go on with the
    // block's zeros (one pixel each) and never past the block: the rest is not measured.
    uint8_t zeros[kFilmGuideMapBytes] = {};
    std::vector<uint8_t> big(kFilmGuideMapBytes + 100, 7);
    DecodeFilmGuideMap(zeros, big.data(), int(big.size()));
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[1], 255);
    EXPECT_EQ(big[kFilmGuideMapBytes - 1], 255);
    EXPECT_EQ(big[kFilmGuideMapBytes], 255);
    EXPECT_EQ(big.back(), 255);
}

// The first run always measures block 0; the templates below measure block 0 and one more.
TEST(HolderRecognition, DarkestCoveredTemplateAndItsCode)
{
    TestPreview preview(64, 48);
    preview.FillGrey(0, 0, 64, 48, 62000);
    // Template 0 measures blocks 0 and 11, 1 blocks 0 and 5, 2 block 0 alone, 3 blocks 0 and 6.
    auto p = WithTemplates({{1, 10, 1}, {1, 4, 1, 50}, {1, 50}, {1, 5, 1, 50}});
    FillBlock(preview, 0, 0, 500);
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderStrip120); // template 2 answers 3
    FillBlock(preview, 0, 0, 62000);
    FillBlock(preview, 2, 1, 500); // block 6
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderLargeGuide); // template 3 answers 2
    FillBlock(preview, 2, 1, 62000);
    FillBlock(preview, 1, 1, 500); // block 5
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderMount35);
    FillBlock(preview, 1, 1, 62000);
    FillBlock(preview, 3, 2, 500); // block 11
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderStrip35);

    // Every covered part brighter than 60000: no holder; model 7340 always answers 0 or 1.
    preview.FillGrey(0, 0, 64, 48, 60500);
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderNone);
    p->Scanner = kModel7340;
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderMount35);

    // The debug flag answers without reading the preview.
    p->Debug_flag = 1;
    EXPECT_EQ(DetectFilmGuide(nullptr, preview.info(), p.get()), kHolderDebug);
}

TEST(HolderRecognition, EqualScoresTakeTheFirstTemplate)
{
    TestPreview preview(64, 48);
    preview.FillGrey(0, 0, 64, 48, 3000);
    FillBlock(preview, 1, 1, 100);
    auto p = WithTemplates({{1, 10, 1}, {1, 4, 1, 50}, {1, 4, 1, 50}});
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderMount35); // template 1 before 2
    p = WithTemplates({{1, 4, 1, 50}, {1, 4, 1, 50}});
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderStrip35);
}

// The reduced pixel is the block's pixel of greatest red, green and blue taken with it.
TEST(HolderRecognition, BlockKeepsItsReddestPixelWhole)
{
    TestPreview preview(16, 16);
    preview.Fill(0, 0, 16, 16, Pixel48{100, 61000, 61000});
    preview.Set(3, 9, Pixel48{200, 10, 61000}); // reddest: its green decides
    auto p = WithTemplates({{1, 200}});
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderStrip35);
    preview.Set(3, 9, Pixel48{50, 10, 61000}); // not the reddest any more
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderNone);
}

// What the settings can ask that no holder answers: no template, more than four, a template
// covering nothing, a preview smaller than one block.
TEST(HolderRecognition, GuardsOnTemplatesAndPreviewSize)
{
    TestPreview preview(64, 48);
    preview.FillGrey(0, 0, 64, 48, 1000);
    auto p = WithTemplates({});
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderNone);
    p = WithTemplates({{0, 255, 255}, {0, 255, 255}, {0, 255, 255}, {5, 1, 200}});
    p->FilmGuideNumber = 9; // four at most
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderStrip35); // template 0 covers block 0
    TestPreview tiny(10, 10);
    EXPECT_EQ(DetectFilmGuide(tiny.data(), tiny.info(), p.get()), kHolderNone);
}

// Model 2760's fixed regions (rows up to 174 of the reduced preview) and model 7340's (rows up
// to 146) on previews far smaller: nothing outside is read. 2760 then takes its second large
// guide, 7340 its mount holder, unless light reaches the rows it can see.
TEST(HolderRecognition, ModelRegionsStayOnSmallPreviews)
{
    TestPreview preview(64, 48);
    preview.FillGrey(0, 0, 64, 48, 62000);
    FillBlock(preview, 0, 0, 500);
    auto p = WithTemplates({{11, 1, 200}, {5, 1, 200}, {5, 1, 200}, {1, 200}});
    p->Scanner = kModel2760;
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderLargeGuide2);
    p->Scanner = kModel7340;
    preview.FillGrey(0, 0, 64, 48, 0);
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderMount35);

    // 7340 on its full reduced preview: light in its rows means the strip guide.
    TestPreview full(30 * 16, 150 * 16);
    for (int y : {24, 25, 66, 67, 68, 103, 104, 105, 145, 146})
        full.FillGrey(3 * 16, y * 16, 24 * 16, y * 16 + 16, 2600);
    EXPECT_EQ(DetectFilmGuide(full.data(), full.info(), p.get()), kHolderStrip35);
    full.FillGrey(3 * 16, 24 * 16, 24 * 16, 26 * 16, 2000);
    EXPECT_EQ(DetectFilmGuide(full.data(), full.info(), p.get()), kHolderMount35);
}

TEST(HolderRecognition, Model2760TellsItsLargeGuidesApart)
{
    // Reduced 110 x 180. Template 3 measures block 0 and one block in 256; template 0 the same
    // (and 1, 2) the same
    // and block 1 besides, which is bright, so template 3 wins.
    TestPreview preview(110 * 16, 180 * 16);
    preview.FillGrey(0, 0, preview.width(), preview.height(), 50000);
    preview.FillGrey(0, 0, 16, 16, 100);
    auto p = WithTemplates({{}, {}, {}, {}});
    for (int i = 1; i < kFilmGuideMapBytes; ++i)
        p->FilmGuideMap[3][i] = i % 2 ? 255 : 0;
    p->FilmGuideMap[3][0] = 1;
    for (int k = 0; k < 3; ++k) {
        std::copy(p->FilmGuideMap[3], p->FilmGuideMap[3] + kFilmGuideMapBytes, p->FilmGuideMap[k]);
        p->FilmGuideMap[k][0] = 2;
    }
    p->Scanner = kModel2760;
    // A: rows 10-100, columns 30-100; B: rows 131-174, columns 50-80, over the open blocks.
    preview.FillGrey(30 * 16, 10 * 16, 101 * 16, 101 * 16, 10000);
    preview.FillGrey(50 * 16, 131 * 16, 81 * 16, 175 * 16, 20000);
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderLargeGuide); // B brighter
    preview.FillGrey(50 * 16, 131 * 16, 81 * 16, 175 * 16, 5000);
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderLargeGuide2);
    p->Scanner = kModel5710;
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), p.get()), kHolderLargeGuide);
}

TEST(HolderRecognition, NegativePositiveScore)
{
    const PixelStat mean{15000, 5000, 3000, Luminance(15000, 5000, 3000)};
    EXPECT_EQ(mean.luminance, 7800);
    EXPECT_EQ(NegPosScore(mean, {8000, 0, 0, 0}, {30000, 12000, 8000, 0}), 8);
    // Four points (positive) and five (negative): the means give 2 and the ratio 2; the
    // minimum red 25 gives none, 26 one.
    EXPECT_EQ(NegPosScore(mean, {25, 0, 0, 0}, {60000, 60000, 60000, 0}), 4);
    EXPECT_EQ(NegPosScore(mean, {26, 0, 0, 0}, {60000, 60000, 60000, 0}), 5);
    const PixelStat grey{30000, 30000, 30000, 30000};
    EXPECT_EQ(NegPosScore(grey, {0, 0, 0, 0}, {60000, 60000, 60000, 0}), 0);
}

TEST(HolderRecognition, NegativePositiveMarker)
{
    TestPreview preview(100, 100);
    FilmPosition frames{};
    frames.count = 1;
    frames.rect[0] = {10, 10, 90, 90, 0, 0, 0, 0};
    frames.negPos[0] = 77;
    // Uniform: too flat to tell; too bright; too dark.
    for (uint16_t v : {uint16_t(20000), uint16_t(62000), uint16_t(900)}) {
        preview.FillGrey(0, 0, 100, 100, v);
        DetectNegPosType(preview.data(), preview.info(), &frames);
        EXPECT_EQ(frames.negPos[0], 77) << v;
    }
    // An orange negative: red well above the rest, nothing bright.
    preview.Fill(0, 0, 100, 100, Pixel48{15000, 5000, 3000});
    preview.Fill(40, 40, 60, 60, Pixel48{30000, 12000, 8000});
    DetectNegPosType(preview.data(), preview.info(), &frames);
    EXPECT_EQ(frames.negPos[0], kNegativeFilm);
    // A slide: grey picture with highlights.
    preview.FillGrey(0, 0, 100, 100, 20000);
    preview.FillGrey(40, 40, 60, 60, 60000);
    DetectNegPosType(preview.data(), preview.info(), &frames);
    EXPECT_EQ(frames.negPos[0], kPositiveFilm);
}

TEST(HolderRecognition, RotateImageMirrorsAboutTheDiagonal)
{
    TestPreview preview(3, 2, 20); // padded rows
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            preview.Set(x, y, Pixel48{uint16_t(x), uint16_t(y), uint16_t(10 * x + y)});
    CAPS2_IMAGE_INFO info = *preview.info();
    unsigned char* turned = RotateImage(preview.data(), &info);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.rowBytes, 12);
    EXPECT_EQ(info.xResolution, 200);
    Pixel48 p;
    std::memcpy(&p, turned + 2 * 12 + 1 * 6, 6); // source column 2, row 1 at column 1, row 2
    EXPECT_EQ(p.red, 2);
    EXPECT_EQ(p.green, 1);
    EXPECT_EQ(p.blue, 21);
    kDisposePtr(reinterpret_cast<char*>(turned));

    // Turned rows beyond 16 bits of row bytes are refused, the record untouched.
    CAPS2_IMAGE_INFO tall{2, 11000, 200, 200, 12};
    EXPECT_EQ(RotateImage(preview.data(), &tall), nullptr);
    EXPECT_EQ(tall.width, 2);
}

} // namespace
} // namespace caps
