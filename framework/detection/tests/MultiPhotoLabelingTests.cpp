// The labelling: the union-find pass against the sweep of the equivalence table over all labels
// at every merge, and against a flood fill, on random pages and on binarised photo pages.
#include "framework/detection/MultiPhotoLabeling.h"
#include "framework/detection/MultiPhotoParameterFile.h"
#include "framework/detection/MultiPhotoPrepare.h"

#include "McTestImage.h"
#include "testsupport/PhotoPage.h"
#include "SweepLabeling.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace caps {
namespace {

using namespace mc;

std::vector<int32_t> LabelsOf(const LabelImage& image)
{
    return std::vector<int32_t>(image.labels.get(), image.labels.get() + image.size());
}

// A page as the binarisation leaves it.
std::vector<uint8_t> BinarisedPage(const test::PhotoPage& page, int& width, int& height)
{
    const MC_PARAM p = test::ShippedSettings();
    const MC_IMAGE_INFO info = page.Info();
    WorkImage work;
    Bilevel bilevel;
    EXPECT_EQ(ImagePreprocessing(info, page.rgb.data(), p, work), kMcDone);
    EXPECT_EQ(WhiteBlack4Book(work, p, bilevel), kMcDone);
    width = bilevel.width;
    height = bilevel.height;
    return std::vector<uint8_t>(bilevel.bytes.get(), bilevel.bytes.get() + size_t(width) * size_t(height));
}

std::vector<test::PhotoPage> Pages()
{
    using test::PhotoContent;
    std::vector<test::PhotoPage> pages;
    pages.push_back(test::RenderPage(8.5, 11.7, 100,
                                     {{2.5, 2.2, 4, 3, 7, PhotoContent::landscape},
                                      {6.4, 3.0, 2.5, 3.5, -12, PhotoContent::portrait},
                                      {2.6, 6.6, 3, 2, 30, PhotoContent::stripes},
                                      {6.3, 7.0, 3, 2.5, 3, PhotoContent::dark},
                                      {4.2, 10.0, 2.5, 1.8, -40, PhotoContent::greyscale}}));
    pages.push_back(test::RenderPage(8.5, 11.7, 150,
                                     {{2.0, 1.5, 4, 3, 0, PhotoContent::bordered},
                                      {6.5, 6.0, 3, 4, 18, PhotoContent::landscape}}));
    return pages;
}

TEST(MultiPhotoLabeling, UnionFindEqualsTheSweepAndTheAreasOnPhotoPages)
{
    for (const test::PhotoPage& page : Pages()) {
        int w = 0, h = 0;
        const std::vector<uint8_t> bilevel = BinarisedPage(page, w, h);
        const LabelImage labels = Labeling(bilevel.data(), w, h);
        const test::SweepLabels sweep = test::LabelBySweep(bilevel.data(), w, h);
        const test::SweepLabels flood = test::LabelByFlood(bilevel.data(), w, h);
        ASSERT_TRUE(labels.labels);
        EXPECT_GT(labels.count, int(page.corners.size()));
        EXPECT_EQ(labels.count, sweep.count);
        EXPECT_EQ(LabelsOf(labels), sweep.labels);
        EXPECT_EQ(labels.count, flood.count);
        EXPECT_EQ(LabelsOf(labels), flood.labels);
    }
}

TEST(MultiPhotoLabeling, UnionFindEqualsTheSweepWhereverTheSweepFindsTheAreas)
{
    std::mt19937 random(5710);
    int same = 0, split = 0;
    for (int i = 0; i < 3000; ++i) {
        const int w = 2 + int(random() % 40), h = 2 + int(random() % 40);
        const double density = 0.3 + 0.5 * (random() % 1000) / 1000.0;
        std::vector<uint8_t> bilevel(size_t(w) * size_t(h));
        for (uint8_t& b : bilevel)
            b = (random() % 1000) / 1000.0 < density ? 0 : 255;
        const LabelImage labels = Labeling(bilevel.data(), w, h);
        const test::SweepLabels sweep = test::LabelBySweep(bilevel.data(), w, h);
        const test::SweepLabels flood = test::LabelByFlood(bilevel.data(), w, h);
        ASSERT_EQ(LabelsOf(labels), flood.labels) << i;
        ASSERT_EQ(labels.count, flood.count) << i;
        if (sweep.labels == flood.labels) {
            ++same;
            continue;
        }
        // The sweep left one area in more than one label; each of its labels lies inside one
        // area, and it has more labels than there are areas.
        ++split;
        ASSERT_GT(sweep.count, flood.count) << i;
        std::vector<int32_t> areaOf(size_t(sweep.count), -1);
        for (size_t k = 0; k < bilevel.size(); ++k) {
            int32_t& area = areaOf[size_t(sweep.labels[k])];
            ASSERT_TRUE(area == -1 || area == flood.labels[k]) << i;
            area = flood.labels[k];
        }
    }
    // Both kinds occur: dense random pages are where the sweep's misses show.
    EXPECT_GT(same, 0);
    EXPECT_GT(split, 0);
    RecordProperty("found by the sweep", same);
    RecordProperty("split by the sweep", split);
}

TEST(MultiPhotoLabeling, AnAreaTheSweepSplitsIsOneLabel)
{
    // The pixel at (4, 3) joins label 3 (left) and the label of (4, 2), which an earlier merge
    // has already sent to label 2: the sweep, moving only entries above the smaller root, keeps
    // two labels for what is one area.
    const char* rows[] = {
        "#....#.",
        "..##.##",
        "###.###",
        ".####..",
        ".##.#.#",
    };
    const int w = 7, h = 5;
    std::vector<uint8_t> bilevel;
    for (const char* row : rows)
        for (int x = 0; x < w; ++x)
            bilevel.push_back(row[x] == '#' ? 0 : 255);
    const test::SweepLabels sweep = test::LabelBySweep(bilevel.data(), w, h);
    const LabelImage labels = Labeling(bilevel.data(), w, h);
    EXPECT_NE(sweep.labels[size_t(2 * w + 4)], sweep.labels[size_t(3 * w + 4)]); // touching, apart
    EXPECT_EQ(sweep.count, 5);
    EXPECT_EQ(labels.count, 4); // the corner pixel, the big area, the last pixel
    const std::vector<int32_t> expected = {
        1, 0, 0, 0, 0, 2, 0, //
        0, 0, 2, 2, 0, 2, 2, //
        2, 2, 2, 0, 2, 2, 2, //
        0, 2, 2, 2, 2, 0, 0, //
        0, 2, 2, 0, 2, 0, 3,
    };
    EXPECT_EQ(LabelsOf(labels), expected);
}

TEST(MultiPhotoLabeling, EmptyFullAndNormalised)
{
    const std::vector<uint8_t> empty(12, 255), full(12, 0);
    EXPECT_EQ(Labeling(empty.data(), 4, 3).count, 1);
    const LabelImage one = Labeling(full.data(), 4, 3);
    EXPECT_EQ(one.count, 2);
    EXPECT_EQ(LabelsOf(one), std::vector<int32_t>(12, 1));

    LabelImage image = Labeling(full.data(), 4, 1);
    const int32_t used[4] = {0, 5, 3, 5};
    for (int i = 0; i < 4; ++i)
        image.labels[size_t(i)] = used[i];
    image.count = 6;
    ASSERT_EQ(NomalizeLabel(image), kMcDone);
    EXPECT_EQ(LabelsOf(image), (std::vector<int32_t>{0, 2, 1, 2}));
    EXPECT_EQ(image.count, 3);
}

} // namespace
} // namespace caps
