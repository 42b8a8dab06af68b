// The library's two calls: what they refuse, the parameters, the result layout and the limits
// of the work buffer and of the working memory.
#include "SelectionSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace selectiontest;

// A white page of width x height with black rectangles (right and bottom excluded).
std::vector<uint8_t> PageWith(int width, int height, std::initializer_list<Rect> black)
{
    const size_t rowBytes = size_t(width + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * size_t(height), 0);
    for (const Rect& r : black)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                bits[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { Defaults(); }
    void TearDown() override { Defaults(); }
    static void Defaults()
    {
        KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 1);
        KRT9b_setParameter(KRT9b_PARAM_PHOTO_DENSITY, 128);
        KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 512);
    }
};

// Three photo-like blocks on a 75 dpi page of 400 x 300.
const std::vector<uint8_t> kThree = PageWith(400, 300, {{20, 20, 100, 120}, {20, 200, 110, 380}, {180, 40, 280, 360}});

TEST_F(LibraryTest, WritesTheHeaderAndOneRecordPerBlock)
{
    Selection s = Select(kThree, 400, 300, 75);
    ASSERT_EQ(s.status, KRT9b_OK);
    const uint8_t* w = s.work.data();
    EXPECT_EQ(Get16(w + KRT9b_RESULT_VERSION), KRT9b_RESULT_VERSION_1);
    EXPECT_EQ(Get16(w + KRT9b_RESULT_RECORD_SIZE), KRT9b_BLOCK_RECORD_SIZE);
    ASSERT_EQ(Get16(w + KRT9b_RESULT_COUNT), 3);
    EXPECT_EQ(Get32(w + KRT9b_RESULT_BYTES), KRT9b_RESULT_HEADER_SIZE + 3 * KRT9b_BLOCK_RECORD_SIZE);
    // Reading order, numbered from 1, every block solid black.
    const Rect expected[] = {{20, 20, 100, 120}, {20, 200, 110, 380}, {180, 40, 280, 360}};
    for (int i = 0; i < 3; ++i) {
        const FoundBlock& b = s.blocks[size_t(i)];
        EXPECT_EQ(b.number, i + 1);
        EXPECT_EQ(b.kind, KRT9b_KIND_PHOTO);
        EXPECT_EQ(b.rect.left, expected[i].left);
        EXPECT_EQ(b.rect.top, expected[i].top);
        EXPECT_EQ(b.rect.right, expected[i].right);
        EXPECT_EQ(b.rect.bottom, expected[i].bottom);
        EXPECT_EQ(b.density, 1000);
        EXPECT_EQ(b.black, uint32_t((expected[i].right - expected[i].left) * (expected[i].bottom - expected[i].top)));
        const uint8_t* record = w + KRT9b_RESULT_HEADER_SIZE + size_t(i) * KRT9b_BLOCK_RECORD_SIZE;
        for (size_t k = 28; k < KRT9b_BLOCK_RECORD_SIZE; ++k)
            EXPECT_EQ(record[k], 0) << k;
    }
    // Nothing written past the records.
    EXPECT_EQ(w[KRT9b_RESULT_HEADER_SIZE + 3 * KRT9b_BLOCK_RECORD_SIZE], 0xEE);
}

TEST_F(LibraryTest, AnEmptyPageHasNoBlocks)
{
    Selection s = Select(PageWith(300, 200, {}), 300, 200, 75);
    EXPECT_EQ(s.status, KRT9b_OK);
    EXPECT_TRUE(s.blocks.empty());
    // Nor has a page with only specks smaller than a millimetre.
    s = Select(PageWith(300, 200, {{50, 50, 52, 52}, {100, 120, 101, 121}}), 300, 200, 75);
    EXPECT_EQ(s.status, KRT9b_OK);
    EXPECT_TRUE(s.blocks.empty());
}

TEST_F(LibraryTest, TheAreaLimitsTheAnalysis)
{
    // Only the middle block; coordinates stay the page's.
    Selection s = Select(kThree, 400, 300, 75, KRT9b_AREA{150, 0, 399, 299});
    ASSERT_EQ(s.status, KRT9b_OK);
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.blocks[0].rect.left, 200);
    EXPECT_EQ(s.blocks[1].rect.left, 150); // the third block, cut by the area
    // An area reaching beyond the page is cut to it.
    s = Select(kThree, 400, 300, 75, KRT9b_AREA{-100, -100, 1000, 1000});
    ASSERT_EQ(s.status, KRT9b_OK);
    EXPECT_EQ(s.blocks.size(), 3u);
    // One outside the page, or inverted, holds nothing.
    EXPECT_EQ(Select(kThree, 400, 300, 75, KRT9b_AREA{400, 0, 500, 299}).status, KRT9b_ERR_AREA);
    EXPECT_EQ(Select(kThree, 400, 300, 75, KRT9b_AREA{200, 100, 100, 200}).status, KRT9b_ERR_AREA);
}

TEST_F(LibraryTest, RefusesWhatItCannotRead)
{
    std::vector<uint8_t> work(0x1000);
    KRT9b_AREA area{0, 0, 399, 299};
    const KRT9b_IMAGE good{kThree.data(), 50, 400, 300, 75, 1};
    auto run = [&](KRT9b_IMAGE image) { return KRT9b_doBlockSelection(&image, &area, work.data(), 0x1000, 0); };
    EXPECT_EQ(run(good), KRT9b_OK);
    KRT9b_IMAGE bad = good;
    bad.bitsPerPixel = 8;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    bad = good, bad.bits = nullptr;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    bad = good, bad.width = 0;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    bad = good, bad.height = 70000;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    bad = good, bad.rowBytes = 49;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    bad = good, bad.resolution = 0;
    EXPECT_EQ(run(bad), KRT9b_ERR_IMAGE);
    EXPECT_EQ(KRT9b_doBlockSelection(nullptr, &area, work.data(), 0x1000, 0), KRT9b_ERR_ARGUMENT);
    EXPECT_EQ(KRT9b_doBlockSelection(&good, nullptr, work.data(), 0x1000, 0), KRT9b_ERR_ARGUMENT);
    EXPECT_EQ(KRT9b_doBlockSelection(&good, &area, nullptr, 0x1000, 0), KRT9b_ERR_ARGUMENT);
    EXPECT_EQ(KRT9b_doBlockSelection(&good, &area, work.data(), 0x1000, 1), KRT9b_ERR_ARGUMENT);
    // Rows longer than the pixels need are fine.
    std::vector<uint8_t> padded(64 * 300, 0);
    for (int y = 0; y < 300; ++y)
        std::copy_n(&kThree[size_t(y) * 50], 50, &padded[size_t(y) * 64]);
    EXPECT_EQ(run(KRT9b_IMAGE{padded.data(), 64, 400, 300, 75, 1}), KRT9b_OK);
    EXPECT_EQ(Get16(work.data() + KRT9b_RESULT_COUNT), 3);
}

TEST_F(LibraryTest, AWorkBufferTooSmallForTheResult)
{
    // Room for the header and two records, three blocks found: nothing is listed.
    const uint32_t two = KRT9b_RESULT_HEADER_SIZE + 2 * KRT9b_BLOCK_RECORD_SIZE;
    Selection s = Select(kThree, 400, 300, 75, KRT9b_AREA{0, 0, 399, 299}, two + 47);
    EXPECT_EQ(s.status, KRT9b_ERR_WORK_SIZE);
    EXPECT_EQ(Get16(s.work.data() + KRT9b_RESULT_COUNT), 0);
    EXPECT_EQ(s.work[KRT9b_RESULT_HEADER_SIZE], 0xEE); // no record written
    EXPECT_EQ(Select(kThree, 400, 300, 75, KRT9b_AREA{0, 0, 399, 299}, two + 48).status, KRT9b_OK);
    EXPECT_EQ(Select(kThree, 400, 300, 75, KRT9b_AREA{0, 0, 399, 299}, 15).status, KRT9b_ERR_WORK_SIZE);
}

TEST_F(LibraryTest, WorkingMemoryIsHeldToTheLimit)
{
    // A 75 dpi A4 page needs a few MiB; 1 MiB is not enough.
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Magazine, 75);
    std::vector<uint8_t> bits = testpages::ThresholdBits(page, 128);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 1), KRT9b_OK);
    EXPECT_EQ(Select(bits, page.width, page.height, 75).status, KRT9b_ERR_NO_MEMORY);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 16), KRT9b_OK);
    EXPECT_EQ(Select(bits, page.width, page.height, 75).status, KRT9b_OK);
}

TEST_F(LibraryTest, ParametersAreCheckedAndKept)
{
    EXPECT_EQ(KRT9b_setParameter(1, 0), KRT9b_ERR_PARAMETER);
    EXPECT_EQ(KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 2), KRT9b_ERR_PARAMETER);
    EXPECT_EQ(KRT9b_setParameter(KRT9b_PARAM_PHOTO_DENSITY, 0), KRT9b_ERR_PARAMETER);
    EXPECT_EQ(KRT9b_setParameter(KRT9b_PARAM_PHOTO_DENSITY, 257), KRT9b_ERR_PARAMETER);
    EXPECT_EQ(KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 0), KRT9b_ERR_PARAMETER);

    // With black as 0 the inverted page reads the same.
    std::vector<uint8_t> inverted(kThree);
    for (uint8_t& b : inverted)
        b = uint8_t(~b);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 0), KRT9b_OK);
    Selection s = Select(inverted, 400, 300, 75);
    ASSERT_EQ(s.status, KRT9b_OK);
    EXPECT_EQ(s.blocks.size(), 3u);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 1), KRT9b_OK);
    // The padding bits past the width are never read: black there would be a rule.
    std::vector<uint8_t> padded(kThree);
    for (int y = 0; y < 300; ++y)
        padded[size_t(y) * 50 + 49] |= 0x0F;
    EXPECT_EQ(Select(padded, 396, 300, 75).blocks.size(), 3u);
    EXPECT_EQ(Select(padded, 400, 300, 75).blocks.size(), 4u);
}

TEST_F(LibraryTest, PhotoDensityDecidesBetweenPhotoAndDrawing)
{
    // A ring 10 pixels thick in a box of 180: about a sixth of the box is black.
    const int size = 300;
    const size_t rowBytes = size_t(size + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int d2 = (x - 150) * (x - 150) + (y - 150) * (y - 150);
            if (d2 <= 90 * 90 && d2 > 80 * 80)
                bits[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    Selection s = Select(bits, size, size, 75);
    ASSERT_EQ(s.status, KRT9b_OK);
    ASSERT_EQ(s.blocks.size(), 1u);
    EXPECT_EQ(s.blocks[0].kind, KRT9b_KIND_DRAWING);
    EXPECT_NEAR(s.blocks[0].density, 165, 15);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_PHOTO_DENSITY, 30), KRT9b_OK);
    s = Select(bits, size, size, 75);
    ASSERT_EQ(s.blocks.size(), 1u);
    EXPECT_EQ(s.blocks[0].kind, KRT9b_KIND_PHOTO);
}

} // namespace
