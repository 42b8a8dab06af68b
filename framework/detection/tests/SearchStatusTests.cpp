// The frame search's statuses and guards on constructed previews: row bytes, no holder, the
// debug frames, memory running out at every stage (and nothing left allocated), frames held to
// the preview after their widening.
#include "framework/detection/FrameSearch.h"

#include "ParameterFileSupport.h"
#include "SyntheticFilm.h"
#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

namespace caps {
namespace {

using test::TestPreview;

// A 35 mm strip holder as the installed file knows it: the plastic, the clear window at the
// top, and two strips of negative film in the holder's windows.
TestPreview StripHolderPreview()
{
    TestPreview preview(535, 1890);
    test::DrawHolder(preview, 300);
    preview.FillGrey(0, 0, 535, 22, 62000);
    for (int left : {0, 292}) {
        test::StripLayout strip;
        strip.left = left, strip.right = left + 258 - (left ? 15 : 0);
        strip.top = 61, strip.bottom = 1857;
        strip.margin = 33, strip.firstFrame = 69, strip.frameLength = 283, strip.gap = 16, strip.frames = 6;
        test::DrawStrip(preview, strip, true, unsigned(left + 1));
    }
    return preview;
}

class FrameSearch : public ::testing::Test {
protected:
    FrameSearch() : m_param(test::InstalledRecord()) { param = *m_param.record; }
    ~FrameSearch() override { ResetCapsParameters(); }

    int Search(TestPreview& preview, int mode = kReadBoth)
    {
        CAPS2_IMAGE_INFO info = *preview.info();
        return CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), &result, mode);
    }

    test::ParameterRecord m_param;
    CAPS2_SEARCH_RESULT result{};
};

TEST_F(FrameSearch, StatusesBeforeAnyDetector)
{
    TestPreview narrow(100, 100, 100 * 6 - 1);
    result.count = 99;
    EXPECT_EQ(Search(narrow), kSearchBadRowBytes);
    EXPECT_EQ(result.count, 99);

    TestPreview bright(535, 1890);
    bright.FillGrey(0, 0, 535, 1890, 62000);
    EXPECT_EQ(Search(bright), kSearchNoHolder);
    EXPECT_EQ(result.count, 0);
}

TEST_F(FrameSearch, StripHolderFramesFound)
{
    TestPreview preview = StripHolderPreview();
    ASSERT_EQ(Search(preview), kSearchDone);
    EXPECT_EQ(result.count, 12);
    for (int i = 0; i < result.count; ++i) {
        EXPECT_EQ(result.frame[i].negPos, kNegativeFilm);
        EXPECT_EQ(result.frame[i].filmType, kFormat35Full);
    }
}

// The debug path hands back the configured rectangles as they are.
TEST_F(FrameSearch, DebugFramesAsConfigured)
{
    param.Debug_flag = 1;
    param.DebugNumber = 2;
    param.DebugRect[1] = test::MakeRect(-5, 7, 300, 400);
    param.DebugType1[1] = kFormatBlowne70;
    param.DebugType3[1] = kNegativeFilm;
    TestPreview preview(535, 1890);
    ASSERT_EQ(Search(preview), kSearchDone);
    ASSERT_EQ(result.count, 2);
    const CAPS2_FRAME_INFO& f = result.frame[1];
    EXPECT_EQ(f.number, 2);
    EXPECT_EQ(f.frameX, uint16_t(-5));
    EXPECT_EQ(f.frameWidth, 306);
    EXPECT_EQ(f.frameHeight, 394);
    EXPECT_EQ(f.filmType, kFormatBlowne70);
    EXPECT_EQ(f.negPos, kNegativeFilm);
    EXPECT_EQ(f.edgeTop, kUnmeasuredEdge);
    param.DebugNumber = 600; // the table's 60 at most
    ASSERT_EQ(Search(preview), kSearchDone);
    EXPECT_EQ(result.count, kDebugEntries);
}

// Memory capped so that each stage in turn finds none: 224, and every block the search took is
// given back; with enough, the frames.
TEST_F(FrameSearch, NoMemoryFreesEverything)
{
    TestPreview preview = StripHolderPreview();
    constexpr Size kRoom = Size(1) << 30;
    MemTestSetAllocationLimit(kRoom);
    const Size inUse = kRoom - FreeMem();
    bool refused = false;
    for (Size cap : {Size(100), Size(30000), Size(40000), Size(100000), Size(200000), Size(400000), Size(8000000)}) {
        MemTestSetAllocationLimit(inUse + cap);
        result = CAPS2_SEARCH_RESULT{};
        const int status = Search(preview);
        const Size left = FreeMem();
        MemTestSetAllocationLimit(0);
        EXPECT_TRUE(status == kSearchNoMemory || status == kSearchDone) << cap;
        refused = refused || status == kSearchNoMemory;
        EXPECT_EQ(left, cap) << "blocks left allocated with a cap of " << cap;
        if (cap == 8000000) {
            EXPECT_EQ(status, kSearchDone);
        }
        MemTestSetAllocationLimit(kRoom);
    }
    MemTestSetAllocationLimit(0);
    EXPECT_TRUE(refused);
}

// A strip area reaching past the preview's left border (a template from the file at -6): its
// frames, widened by SleeveFilmguideXadjust, would start left of the preview (stored in 16 bits
// as 65530) and later be clipped away. They are held to column 0.
TEST_F(FrameSearch, WidenedFramesStayOnThePreview)
{
    TestPreview preview = StripHolderPreview();
    param.Sleeve[0].left = -6;
    param.NegaSleeveSnakes.Xrange = 0; // the sides keep where the widening put them
    param.NegaSleeveSnakes.LeftAdjust = 0;
    ASSERT_EQ(Search(preview, kReadNegative), kSearchDone);
    ASSERT_GT(result.count, 0);
    for (int i = 0; i < result.count; ++i)
        EXPECT_LT(result.frame[i].frameX, 535) << i;
    EXPECT_EQ(result.frame[0].frameX, 0);
}

} // namespace
} // namespace caps
