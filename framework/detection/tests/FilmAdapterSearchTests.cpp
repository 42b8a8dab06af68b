// The frame search on previews of the virtual film adapter's holders at the preview's
// resolution, with the installed frame-detection file: 35 mm negative and positive strips,
// slide mounts, 120 negative and positive film, the strip holder without film and no holder.
// Each preview is written with its frames drawn on it to build/test-output/framesearch/.
#include "framework/detection/FrameSearch.h"
#include "framework/detection/HolderRecognition.h"
#include "framework/detection/ScanAreaSelection.h"
#include "tools/framecases/FrameCases.h"

#include "FilmAdapterPreview.h"
#include "ParameterFileSupport.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace caps {
namespace {

using test::TestPreview;

class FilmAdapterSearch : public ::testing::Test {
protected:
    void SetUp() override { param = *test::InstalledRecord().record; }
    void TearDown() override { ResetCapsParameters(); }

    // Renders the named adapter film, searches it with mode 3 and writes its picture.
    int Search(const char* film, CAPS2_SEARCH_RESULT& result)
    {
        m_scene = sim::BuiltInFilm(film);
        EXPECT_TRUE(m_scene) << film;
        m_preview = std::make_unique<TestPreview>(test::RenderFilmPreview(*m_scene));
        result = CAPS2_SEARCH_RESULT{};
        CAPS2_IMAGE_INFO info = *m_preview->info();
        const int status = CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(m_preview->data()), &result, kReadBoth);
        std::filesystem::create_directories(OUTPUT_DIR);
        EXPECT_TRUE(test::WriteFramesPng(*m_preview, result, std::string(OUTPUT_DIR) + "/" + film + ".png"));
        return status;
    }

    std::shared_ptr<const sim::FilmScene> m_scene;
    std::unique_ptr<TestPreview> m_preview;
};

// What each adapter film must give: the holder, the film type and marker of every frame.
struct AdapterCase {
    const char* film;
    int holder;
    int filmType;
    int negPos;
    bool edgesMeasured; // strip frames are refined with measured strengths, mounts are not
};

constexpr AdapterCase kAdapterCases[] = {
    {"negative35", kHolderStrip35, kFormat35Full, kNegativeFilm, true},
    {"positive35", kHolderStrip35, kFormat35Full, kPositiveFilm, true},
    {"slides", kHolderMount35, kFormatMount, kPositiveFilm, false},
    {"negative120", kHolderStrip120, kFormatBlowne60, kNegativeFilm, true},
    {"positive120", kHolderStrip120, kFormatBlowne60, kPositiveFilm, true},
};

// Every frame of the holder found, in the holder's order, within 4 pixels of where the
// adapter put it (the refinement ends 2 pixels inside the edge), with its type, marker, edge
// strengths and film base; each scan area 2 pixels inside its frame.
TEST_F(FilmAdapterSearch, FramesOfEveryLoadedHolder)
{
    for (const AdapterCase& c : kAdapterCases) {
        SCOPED_TRACE(c.film);
        CAPS2_SEARCH_RESULT result;
        ASSERT_EQ(Search(c.film, result), kSearchDone);
        EXPECT_EQ(DetectFilmGuide(m_preview->data(), m_preview->info(), &param), c.holder);
        const auto& frames = m_scene->holder().frames;
        ASSERT_EQ(result.count, frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            CAPS2_FRAME_INFO f = result.frame[i];
            const CapsRect expected = test::PreviewRectOf(frames[i]);
            EXPECT_EQ(f.number, i + 1);
            EXPECT_NEAR(f.frameX, expected.left, 4);
            EXPECT_NEAR(f.frameY, expected.top, 4);
            EXPECT_NEAR(f.frameX + f.frameWidth, expected.right, 4);
            EXPECT_NEAR(f.frameY + f.frameHeight, expected.bottom, 4);
            EXPECT_EQ(f.filmType, c.filmType);
            EXPECT_EQ(f.negPos, c.negPos);
            for (double edge : {f.edgeLeft, f.edgeRight, f.edgeTop, f.edgeBottom}) {
                if (c.edgesMeasured) {
                    EXPECT_GT(edge, 1000) << "a frame's edge is a clear step";
                }
                if (c.edgesMeasured) {
                    EXPECT_LT(edge, 40000);
                } else {
                    EXPECT_EQ(edge, kUnmeasuredEdge);
                }
            }
            if (c.negPos == kNegativeFilm) { // the orange mask, measured in the gaps
                EXPECT_GT(f.baseRed, f.baseGreen);
                EXPECT_GT(f.baseGreen, f.baseBlue);
                EXPECT_GT(f.baseBlue, 10000);
            } else {
                EXPECT_LT(f.baseGreen, 1000);
            }
            // The thumbnail thread's scan area: 2 pixels inside the frame on each side.
            ASSERT_EQ(CAPS2_SelectScanArea(&f, kScanAreaByEdges, f.frameHeight - 4, f.frameWidth - 4), kScanAreaDone);
            EXPECT_EQ(f.x, f.frameX + 2);
            EXPECT_EQ(f.y, f.frameY + 2);
            EXPECT_EQ(f.width, f.frameWidth - 4);
            EXPECT_EQ(f.height, f.frameHeight - 4);
        }
    }
}

// Mode 1 reads every strip as positive film, mode 2 as negative; mount frames are positive
// whatever the mode.
TEST_F(FilmAdapterSearch, ModesChooseTheReading)
{
    for (const char* film : {"negative35", "slides"}) {
        const auto preview = test::RenderFilmPreview(*sim::BuiltInFilm(film));
        for (int mode : {kReadPositive, kReadNegative}) {
            CAPS2_SEARCH_RESULT result{};
            CAPS2_IMAGE_INFO info = *preview.info();
            ASSERT_EQ(CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), &result, mode), kSearchDone);
            ASSERT_GT(result.count, 0) << film << " " << mode;
            const bool slides = std::string(film) == "slides";
            for (int i = 0; i < result.count; ++i)
                EXPECT_EQ(result.frame[i].negPos, slides || mode == kReadPositive ? kPositiveFilm : kNegativeFilm);
        }
    }
}

// A handful of the cases tools/framecases tabulates, each exact (every frame found once within
// 1 mm, with its own stock and format, and nothing else): narrow gaps under a ramp of
// exposures, slides 3 stops under with 1 mm gaps, a short positive strip (bare light below it),
// 120 gaps of 0.5 and 0.75 mm that only the narrow gap filter keeps, and two 6x6 negatives
// 0.5 mm apart whose four gap rows read within 1 % of each other (the threshold must not cut
// into them).
TEST_F(FilmAdapterSearch, CasesOfTheFrameTable)
{
    const std::vector<framecases::FrameCase> all = framecases::AllCases();
    std::filesystem::create_directories(OUTPUT_DIR);
    for (const char* name : {"35-neg-gap0.5-x6-ramp", "35-pos-gap1-x6--3EV", "35-pos-gap2-x3-normal",
                             "120-neg-76mm-gap0.5-xall-normal", "120-pos-56mm-gap0.75-xall-normal",
                             "120-neg-56mm-gap0.5-x2-normal"}) {
        const auto c = std::find_if(all.begin(), all.end(), [&](const framecases::FrameCase& f) { return f.name == name; });
        ASSERT_NE(c, all.end()) << name;
        const framecases::CaseScore score = framecases::RunCase(*c, std::string(OUTPUT_DIR) + "/case-" + name + ".png");
        EXPECT_TRUE(score.Exact()) << name << ": " << framecases::Cause(*c, score);
    }
}

// The strip holder without film is recognised, and has no frame; with nothing in the adapter
// no holder is.
TEST_F(FilmAdapterSearch, EmptyHolderAndNoHolder)
{
    CAPS2_SEARCH_RESULT result;
    result.count = 99;
    EXPECT_EQ(Search("empty35", result), kSearchDone);
    EXPECT_EQ(DetectFilmGuide(m_preview->data(), m_preview->info(), &param), kHolderStrip35);
    EXPECT_EQ(result.count, 0);
    result.count = 99;
    EXPECT_EQ(Search("noholder", result), kSearchNoHolder);
    EXPECT_EQ(result.count, 0);
}

// The virtual adapter cannot take a large sheet (its lit width is 79 mm): the large guide's
// path on a preview built here, the guide's plastic around its window (24, 300 to 515, 1590)
// and an orange negative sheet filling it, with a denser patch.
TEST_F(FilmAdapterSearch, LargeGuideOnABuiltPreview)
{
    TestPreview preview(test::kUnitPreviewWidth, test::kUnitPreviewHeight);
    preview.FillGrey(0, 0, preview.width(), preview.height(), 200);
    preview.FillGrey(0, 0, preview.width(), 22, 62000); // the clear window
    preview.Fill(24, 300, 515, 1590, Pixel48{15000, 5000, 3000});
    preview.Fill(200, 800, 300, 900, Pixel48{30000, 12000, 8000});
    CAPS2_SEARCH_RESULT result{};
    CAPS2_IMAGE_INFO info = *preview.info();
    ASSERT_EQ(CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), &result, kReadBoth), kSearchDone);
    std::filesystem::create_directories(OUTPUT_DIR);
    EXPECT_TRUE(test::WriteFramesPng(preview, result, std::string(OUTPUT_DIR) + "/large-built.png"));
    EXPECT_EQ(DetectFilmGuide(preview.data(), preview.info(), &param), kHolderLargeGuide);
    ASSERT_EQ(result.count, 1);
    const CAPS2_FRAME_INFO& f = result.frame[0];
    EXPECT_EQ(f.filmType, kFormatLarge);
    EXPECT_EQ(f.negPos, kNegativeFilm);
    EXPECT_NEAR(f.frameX, 24, 6);
    EXPECT_NEAR(f.frameY, 300, 6);
    EXPECT_NEAR(f.frameX + f.frameWidth, 515, 6);
    EXPECT_NEAR(f.frameY + f.frameHeight, 1590, 6);
    EXPECT_EQ(f.edgeLeft, kUnmeasuredEdge);
}

} // namespace
} // namespace caps
