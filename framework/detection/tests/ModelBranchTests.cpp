// The branches the parameter file's "Scanner" value opens (models 2760, 7340, 6120, 47 and 930
// besides this scanner's 5710), on previews of the virtual film adapter: which holder each
// recognises, how many frames it finds, and for 6120 the frames handed back in the coordinates
// of the preview as it came (lying).
#include "framework/detection/FrameSearch.h"
#include "framework/detection/FrameSearchSteps.h"
#include "framework/detection/HolderRecognition.h"

#include "FilmAdapterPreview.h"
#include "ParameterFileSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace caps {
namespace {

using test::TestPreview;

struct ModelCase {
    int model;
    const char* film;
    int status;
    int frames;
    int firstFilmType;
};

// 7340 tells its two holders apart by fixed rows of its own holders (which on this unit's slide
// holder cross the first slide's window) and never answers "no holder"; 47 and 930
// take their first strip area from fixed candidates (none qualifies on this unit's preview,
// whose strips reach the marker columns, so the whole height) and the second from the file.
constexpr ModelCase kModelCases[] = {
    {kModel5710, "negative35", kSearchDone, 12, kFormat35Full},
    {kModel2760, "negative35", kSearchDone, 12, kFormat35Full},
    {kModel2760, "negative120", kSearchDone, 3, kFormatBlowne60},
    {kModel7340, "negative35", kSearchDone, 12, kFormat35Full},
    {kModel7340, "slides", kSearchDone, 6, kFormat35Full}, // its fixed rows cross the first slide: its strip guide
    {kModel7340, "noholder", kSearchDone, 0, 0},
    {kModel5710, "noholder", kSearchNoHolder, 0, 0},
    {kModel47, "negative35", kSearchDone, 12, kFormat35Full},
    {kModel930, "negative35", kSearchDone, 12, kFormat35Full},
    {kModel47, "slides", kSearchDone, 4, kFormatMount},
};

class ModelBranches : public ::testing::Test {
protected:
    void SetUp() override { param = *test::InstalledRecord().record; }
    void TearDown() override { ResetCapsParameters(); }

    const TestPreview& Preview(const std::string& film)
    {
        auto& p = m_previews[film];
        if (!p)
            p = std::make_unique<TestPreview>(test::RenderFilmPreview(*sim::BuiltInFilm(film.c_str())));
        return *p;
    }
    std::map<std::string, std::unique_ptr<TestPreview>> m_previews;
};

TEST_F(ModelBranches, TableOfModels)
{
    for (const ModelCase& c : kModelCases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + c.film);
        param.Scanner = c.model;
        const TestPreview& preview = Preview(c.film);
        CAPS2_IMAGE_INFO info = *preview.info();
        CAPS2_SEARCH_RESULT result{};
        result.count = 99;
        EXPECT_EQ(CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), &result, kReadBoth), c.status);
        EXPECT_EQ(result.count, c.frames);
        if (result.count > 0) {
            EXPECT_EQ(result.frame[0].filmType, c.firstFilmType);
        }
    }
}

// Model 6120's previews come lying: the search turns them upright, finds what 5710 finds on the
// upright preview, and hands the frames back lying; the caller's record then describes the
// turned image.
TEST_F(ModelBranches, Model6120TurnsThePreview)
{
    const TestPreview& upright = Preview("negative35");
    CAPS2_IMAGE_INFO info = *upright.info();
    CAPS2_SEARCH_RESULT expected{};
    ASSERT_EQ(CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(upright.data()), &expected, kReadBoth), kSearchDone);

    TestPreview lying(upright.height(), upright.width());
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            lying.Set(y, x, upright.Get(x, y));
    param.Scanner = kModel6120;
    info = *lying.info();
    CAPS2_SEARCH_RESULT result{};
    ASSERT_EQ(CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(lying.data()), &result, kReadBoth), kSearchDone);
    EXPECT_EQ(info.width, upright.width());
    EXPECT_EQ(info.height, upright.height());
    EXPECT_EQ(info.rowBytes, upright.width() * 6);
    ASSERT_EQ(result.count, expected.count);
    for (int i = 0; i < result.count; ++i) {
        const CAPS2_FRAME_INFO &f = result.frame[i], &e = expected.frame[i];
        EXPECT_EQ(f.frameX, e.frameY);
        EXPECT_EQ(f.frameY, e.frameX);
        EXPECT_EQ(f.frameWidth, e.frameHeight);
        EXPECT_EQ(f.frameHeight, e.frameWidth);
        EXPECT_EQ(f.x, e.y);
        EXPECT_EQ(f.edgeLeft, e.edgeLeft); // the strengths in their own order
        EXPECT_EQ(f.negPos, e.negPos);
    }
}

// Model 2760's second large guide: the frame's left edge tells its size.
TEST(ModelBranch2760, LargeGuideFormatByLeftEdge)
{
    const std::pair<int32_t, int> cases[] = {{846, kFormat35Full}, {845, kFormatBlowne45}, {761, kFormatBlowne45},
                                             {760, kFormatBlowne60}, {691, kFormatBlowne60}, {690, kFormatBlowne70},
                                             {630, kFormatBlowne80}, {570, kFormatBlowne90}, {511, kFormatBlowne90},
                                             {510, kFormat35Full}};
    for (auto [left, format] : cases)
        EXPECT_EQ(search::LargeGuide2Format(kModel2760, left), format) << left;
    EXPECT_EQ(search::LargeGuide2Format(kModel5710, 845), kFormat35Full);
}

} // namespace
} // namespace caps
