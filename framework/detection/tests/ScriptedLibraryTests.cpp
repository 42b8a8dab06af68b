// CBlockSelection against a scripted layout analysis: what it hands over, how it reads and
// judges the blocks it gets back, and the codes it answers.
#include "BlockSelectionFixture.h"
#include "FakeBlockLibrary.h"

#include "framework/detection/BlockBits.h"
#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <vector>

// Rectangles compare field by field here (found by the comparisons of gtest and std).
static bool operator==(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

namespace {

using blocktest::BlockSelectionTest;

class ScriptedLibraryTest : public BlockSelectionTest {
protected:
    void SetUp() override
    {
        BlockSelectionTest::SetUp();
        fakelib::Reset();
    }
    void TearDown() override { MemTestSetAllocationLimit(0); }

    // A white 75 dpi page of 300 x 400 pixels.
    OSErr Run(CBlockSelection& selection)
    {
        testpages::Page page = testpages::BlankPage(300, 400, 75);
        return selection.ExecuteBlockSelection(Request(page));
    }
    static std::vector<Rect> Blocks(const CBlockSelection& selection)
    {
        TArray<Rect> areas;
        selection.GetBlockArea(&areas);
        std::vector<Rect> out;
        for (ArrayIndexT i = 1; i <= ArrayIndexT(areas.GetCount()); ++i)
            out.push_back(areas[i]);
        return out;
    }
};

TEST_F(ScriptedLibraryTest, HandsOverThePictureAndTheWholeArea)
{
    CBlockSelection selection(0, false);
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Add(10, 20, 100, 120, KRT9b_KIND_PHOTO).Bytes();
    ASSERT_EQ(Run(selection), noErr);
    ASSERT_EQ(fakelib::Calls().size(), 1u);
    const fakelib::Call& call = fakelib::Calls()[0];
    EXPECT_EQ(call.parameters, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {513, 128}}));
    EXPECT_EQ(call.image.rowBytes, 38u);
    EXPECT_EQ(call.image.width, 300u);
    EXPECT_EQ(call.image.height, 400u);
    EXPECT_EQ(call.image.resolution, 75u);
    EXPECT_EQ(call.image.bitsPerPixel, 1u);
    EXPECT_EQ(call.area.left, 0);
    EXPECT_EQ(call.area.top, 0);
    EXPECT_EQ(call.area.right, 299);
    EXPECT_EQ(call.area.bottom, 399);
    EXPECT_EQ(call.workSize, 0x100000u);
    EXPECT_EQ(call.options, 0);
    // A blank page has no content.
    EXPECT_EQ(std::count(call.bits.begin(), call.bits.end(), 0), ptrdiff_t(call.bits.size()));

    Rect first;
    selection.GetBlockArea(&first);
    EXPECT_EQ(first, (Rect{20, 10, 139, 109}));
    EXPECT_EQ(selection.GetCount(), 1);

    // The parameters are set again before every run.
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(fakelib::Calls()[1].parameters.size(), 2u);
}

TEST_F(ScriptedLibraryTest, KeepsTextAndPhotoBlocksOfAUsefulSizeAndShape)
{
    // At 75 dpi a centimetre is 29.5 pixels: a block needs right - left of 30 or more.
    fakelib::NextAnswer().result = fakelib::ResultBuilder()
                                       .Add(5, 5, 60, 60, KRT9b_KIND_TEXT)       // kept
                                       .Add(100, 5, 60, 60, KRT9b_KIND_TABLE)    // other kinds go
                                       .Add(5, 100, 60, 60, KRT9b_KIND_RULE)
                                       .Add(5, 200, 20, 60, KRT9b_KIND_PHOTO)    // 0.68 cm wide
                                       .Add(100, 100, 31, 40, KRT9b_KIND_PHOTO)  // 30 x 39: kept
                                       .Add(150, 100, 30, 40, KRT9b_KIND_PHOTO)  // 29 across: too small
                                       .Add(200, 5, 31, 310, KRT9b_KIND_TEXT)    // ten times higher than wide
                                       .Add(5, 300, 241, 61, KRT9b_KIND_PHOTO)   // 240 x 60: a quarter, kept
                                       .Add(5, 330, 242, 61, KRT9b_KIND_PHOTO)   // 241 x 60: below a quarter
                                       .Add(250, 100, 41, 161, KRT9b_KIND_TEXT)  // 40 x 160: four times, kept
                                       .Bytes();
    CBlockSelection selection(0, false);
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(selection.GetCount(), 4);
    EXPECT_EQ(Blocks(selection), (std::vector<Rect>{{5, 5, 64, 64}, {100, 100, 139, 130}, {300, 5, 360, 245},
                                                    {100, 250, 260, 290}}));
}

TEST_F(ScriptedLibraryTest, UnitesSeveralBlocksAndCountsThemAll)
{
    fakelib::NextAnswer().result = fakelib::ResultBuilder()
                                       .Add(10, 10, 50, 50, KRT9b_KIND_TEXT)
                                       .Add(200, 40, 60, 60, KRT9b_KIND_PHOTO)
                                       .Add(30, 300, 80, 40, KRT9b_KIND_PHOTO)
                                       .Bytes();
    CBlockSelection selection(0, true);
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(selection.GetCount(), 3);
    EXPECT_EQ(Blocks(selection), (std::vector<Rect>{{10, 10, 339, 259}}));

    // One block is not a union of anything.
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Add(10, 10, 50, 50, KRT9b_KIND_TEXT).Bytes();
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(Blocks(selection), (std::vector<Rect>{{10, 10, 59, 59}}));
}

struct StatusCase {
    int32_t status;
    OSErr expected;
};

TEST_F(ScriptedLibraryTest, LibraryStatusesBecomeDriverCodes)
{
    const StatusCase cases[] = {
        {KRT9b_ERR_NO_MEMORY, memFullErr}, {KRT9b_ERR_WORK_SIZE, memFullErr}, {KRT9b_ERR_AREA, kNoBlockFound},
        {KRT9b_ERR_ARGUMENT, kNoBlockFound}, {KRT9b_ERR_IMAGE, kNoBlockFound}, {-1, kNoBlockFound},
    };
    for (const StatusCase& c : cases) {
        // A failed run keeps the blocks of the last good one.
        fakelib::NextAnswer() = {KRT9b_OK, fakelib::ResultBuilder().Add(10, 10, 50, 50, KRT9b_KIND_TEXT).Bytes()};
        CBlockSelection selection(0, false);
        ASSERT_EQ(Run(selection), noErr);
        fakelib::NextAnswer() = {c.status, fakelib::ResultBuilder().Add(100, 100, 90, 90, KRT9b_KIND_PHOTO).Bytes()};
        EXPECT_EQ(Run(selection), c.expected) << c.status;
        EXPECT_EQ(Blocks(selection), (std::vector<Rect>{{10, 10, 59, 59}})) << c.status;
    }
}

TEST_F(ScriptedLibraryTest, NoBlockLeftIsNoBlockFound)
{
    CBlockSelection selection(0, false);
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Bytes();
    EXPECT_EQ(Run(selection), kNoBlockFound);
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Add(10, 10, 20, 20, KRT9b_KIND_TEXT).Bytes();
    EXPECT_EQ(Run(selection), kNoBlockFound);
    EXPECT_EQ(selection.GetCount(), 0);
    Rect none{1, 2, 3, 4};
    selection.GetBlockArea(&none);
    EXPECT_EQ(none, (Rect{0, 0, 0, 0}));
}

TEST_F(ScriptedLibraryTest, ReadsNoFurtherThanTheWorkBuffer)
{
    // The buffer holds 21845 records after its header; the count claims more.
    fakelib::ResultBuilder builder;
    const uint16_t room = (0x100000 - KRT9b_RESULT_HEADER_SIZE) / KRT9b_BLOCK_RECORD_SIZE;
    for (uint16_t i = 0; i < room; ++i)
        builder.Add(uint16_t(i % 200), uint16_t(i % 300), 40, 40, i + 1 == room ? KRT9b_KIND_PHOTO : KRT9b_KIND_RULE);
    fakelib::NextAnswer().result = builder.Bytes(65535);
    CBlockSelection selection(0, false);
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(selection.GetCount(), 1);
}

TEST_F(ScriptedLibraryTest, BlocksReachingOutOfThePictureAreCut)
{
    fakelib::NextAnswer().result = fakelib::ResultBuilder()
                                       .Add(250, 350, 200, 300, KRT9b_KIND_PHOTO) // cut to 50 x 50
                                       .Add(300, 10, 60, 60, KRT9b_KIND_PHOTO)    // outside
                                       .Add(10, 65000, 60, 60, KRT9b_KIND_TEXT)   // outside
                                       .Bytes();
    CBlockSelection selection(0, false);
    ASSERT_EQ(Run(selection), noErr);
    EXPECT_EQ(Blocks(selection), (std::vector<Rect>{{350, 250, 399, 299}}));
}

TEST_F(ScriptedLibraryTest, StripsAlongTheGlassAreCleanedAsAsked)
{
    // A dark frame shadow: the left 10 columns and the top 12 rows of a white page.
    testpages::Page page = testpages::BlankPage(120, 100, 75);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (x < 10 || y < 12)
                std::fill_n(&page.rgb[(size_t(y) * 120 + size_t(x)) * 3], 3, uint8_t(40));
    WriteBinarizeFile({12, 8, 24, 170, 100, 0, 0, 0, 0});
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Add(40, 40, 50, 50, KRT9b_KIND_PHOTO).Bytes();
    auto content = [](const fakelib::Call& call, int x, int y) {
        return (call.bits[size_t(y) * call.image.rowBytes + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    for (unsigned long removeBits : {0ul, 1ul, 2ul, 3ul}) {
        CBlockSelection selection(removeBits, false);
        ASSERT_EQ(selection.ExecuteBlockSelection(Request(page)), noErr);
        const fakelib::Call& call = fakelib::Calls().back();
        // Without cleaning the shadow is content (but for the outermost lines the clean-up
        // clears); bit 0 clears the left 24 pixels of every row, bit 1 the top 24 rows, unless
        // content lies just inside the strip.
        EXPECT_EQ(content(call, 5, 50), !(removeBits & 1)) << removeBits;
        EXPECT_EQ(content(call, 60, 5), !(removeBits & 2)) << removeBits;
    }
}

TEST_F(ScriptedLibraryTest, MemoryShortWhileMakingThePictureIsNoMemory)
{
    // 200 x 200 pixels: 5000 bytes of bits, a 120000-byte work picture, and at most about
    // 445000 bytes at once while the picture is made (the bits, the work picture and the
    // labelling's planes of 4 bytes a pixel); less than the analysis' 1 MB work buffer.
    testpages::Page page = testpages::BlankPage(200, 200, 75);
    fakelib::NextAnswer().result = fakelib::ResultBuilder().Add(10, 10, 50, 50, KRT9b_KIND_TEXT).Bytes();
    const Size large = Size(1) << 30;
    MemTestSetAllocationLimit(large);
    const Size used = large - FreeMem();
    const Size slack = 65536; // what reading the settings file may take besides
    CBlockSelection selection(0, false);
    MemTestSetAllocationLimit(used + 5000 + slack);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), kBlockSelectionNoMemory);
    MemTestSetAllocationLimit(used + 445000 + slack);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), memFullErr);
    EXPECT_TRUE(fakelib::Calls().empty());
    MemTestSetAllocationLimit(0);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), noErr);
}

TEST_F(ScriptedLibraryTest, RequestsWithoutPixelsAreRefused)
{
    testpages::Page page = testpages::BlankPage(40, 40, 75);
    CBlockSelection selection(0, false);
    SBlockSelectionParam p = Request(page);
    struct Damage {
        const char* what;
        void (*apply)(SBlockSelectionParam&);
    };
    const Damage damages[] = {
        {"no data", [](SBlockSelectionParam& q) { q.data = nullptr; }},
        {"no width", [](SBlockSelectionParam& q) { q.width = 0; }},
        {"no height", [](SBlockSelectionParam& q) { q.height = 0; }},
        {"no resolution", [](SBlockSelectionParam& q) { q.resolution = 0; }},
        {"three bytes a sample", [](SBlockSelectionParam& q) { q.bytesPerSample = 3; }},
        {"wider than a rectangle", [](SBlockSelectionParam& q) { q.width = 40000; }},
    };
    for (const Damage& d : damages) {
        SBlockSelectionParam q = p;
        d.apply(q);
        EXPECT_EQ(selection.ExecuteBlockSelection(q), paramErr) << d.what;
    }
    EXPECT_TRUE(fakelib::Calls().empty());
}

TEST_F(ScriptedLibraryTest, BinarizeFileErrorsArePassedOn)
{
    std::filesystem::remove(BinarizeFile());
    CBlockSelection selection(0, false);
    EXPECT_EQ(Run(selection), fnfErr);
    // A file that ends early reads as missing too.
    WriteBinarizeFile({12, 8, 24});
    EXPECT_EQ(Run(selection), fnfErr);
    EXPECT_TRUE(fakelib::Calls().empty());
}

} // namespace
