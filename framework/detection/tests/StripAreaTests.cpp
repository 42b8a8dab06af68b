// Mount detection and strip-area detection on small constructed previews: empty and occupied
// slots, standing and lying windows, a strip's ends, two strips lying end to end, a bright
// leader, the monochrome test, the contact-sensor models' first strip area, and the guards the
// search keeps on the list of strip areas.
#include "framework/detection/FrameSearchSteps.h"
#include "framework/detection/StripAreas.h"

#include "OwnedRecords.h"
#include "ParameterFileSupport.h"
#include "SyntheticFilm.h"

#include <gtest/gtest.h>

namespace caps {
namespace {

using test::MakeRect;
using test::TestPreview;

class MountDetection : public ::testing::Test {
protected:
    MountDetection()
    {
        p.MountNumber = 1;
        p.Mount[0].left = 200;
        p.Mount[0].top = 200;
        p.MountLengthX = 40; // standing window: 80 across, 180 along
        p.MountLengthY = 90;
        p.MountFAULuminance = 57000;
        preview.FillGrey(0, 0, 400, 400, 300);
    }
    CapsParameter p{};
    TestPreview preview{400, 400};
};

TEST_F(MountDetection, StandingAndLyingWindows)
{
    preview.FillGrey(160, 110, 240, 290, 30000); // a standing window lit
    test::ListPtr standing(DetectMount(preview.data(), preview.info(), &p));
    ASSERT_EQ(standing->count, 1);
    EXPECT_EQ(standing->rect[0].left, 160);
    EXPECT_EQ(standing->rect[0].bottom, 290);
    EXPECT_EQ(standing->format[0], kFormatMount);
    EXPECT_EQ(standing->negPos[0], kPositiveFilm);
    EXPECT_EQ(standing->rect[0].edgeTop, kUnmeasuredEdge);

    preview.FillGrey(0, 0, 400, 400, 300);
    preview.FillGrey(110, 160, 290, 240, 30000); // lying
    test::ListPtr lying(DetectMount(preview.data(), preview.info(), &p));
    ASSERT_EQ(lying->count, 1);
    EXPECT_EQ(lying->rect[0].left, 110);
    EXPECT_EQ(lying->rect[0].top, 160);

    // Nothing lit either way: equal scores take the lying window.
    preview.FillGrey(0, 0, 400, 400, 300);
    test::ListPtr dark(DetectMount(preview.data(), preview.info(), &p));
    EXPECT_EQ(dark->rect[0].left, 110);
}

TEST_F(MountDetection, EmptySlotsBorderWindowsAndNoSlots)
{
    // Light where the mount's frame would be, just above the standing window: no mount.
    preview.FillGrey(190, 100, 210, 110, 60000);
    test::ListPtr empty(DetectMount(preview.data(), preview.info(), &p));
    EXPECT_EQ(empty->count, 0);

    // A standing window reaching the image's top scores -1 and loses to the lying one, lit or
    // not; the empty-slot test is skipped there.
    p.Mount[0].top = 60;
    preview.FillGrey(0, 0, 400, 400, 300);
    preview.FillGrey(160, 0, 240, 150, 30000);
    test::ListPtr border(DetectMount(preview.data(), preview.info(), &p));
    ASSERT_EQ(border->count, 1);
    EXPECT_EQ(border->rect[0].left, 110);

    p.MountNumber = 0;
    test::ListPtr none(DetectMount(preview.data(), preview.info(), &p));
    EXPECT_EQ(none->count, 0);
    p.MountNumber = 500; // more than the table holds: its 12 slots
    EXPECT_LE(test::ListPtr(DetectMount(preview.data(), preview.info(), &p))->count, kMountEntries);
}

// Strip areas with the installed settings: the holder's plastic (500) around a window over
// columns 20 to 240 in which film (and bare light) lies.
class StripAreaDetection : public ::testing::Test {
protected:
    StripAreaDetection() : m_param(test::InstalledRecord()) { param = *m_param.record; }
    ~StripAreaDetection() override { ResetCapsParameters(); }

    void Film(int top, int bottom, unsigned seed = 3)
    {
        test::DrawPicture(preview, MakeRect(20, top, 240, bottom), true, seed);
    }
    void Light(int top, int bottom) { preview.FillGrey(20, top, 240, bottom, 62000); }
    int Detect(CapsRect& area) { return DetectSleeveFilmGuide(preview.data(), preview.info(), &area, &param); }

    test::ParameterRecord m_param;
    TestPreview preview{260, 1010};
    CapsRect area = MakeRect(20, 30, 240, 1005);
};

TEST_F(StripAreaDetection, OneStripFillsTheArea)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    Film(50, 990);
    EXPECT_EQ(Detect(area), kStripFound);
    EXPECT_EQ(area.top, 50 + param.SleeveFilmguideYadjust);
    EXPECT_NEAR(area.bottom, 990, 4);
    EXPECT_EQ(area.left, 20 + param.SleeveFilmguideXadjust);
    EXPECT_EQ(area.right, 239 - param.SleeveFilmguideXadjust); // the last film column
    EXPECT_EQ(area.edgeLeft, kUnmeasuredEdge);
}

TEST_F(StripAreaDetection, TwoStripsEndToEnd)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    Film(50, 450);
    Light(450, 520);
    Film(520, 990, 9);
    EXPECT_EQ(Detect(area), kStripFound | kStripEndedHigh);
    EXPECT_NEAR(area.bottom, 449, 1);
    CapsRect below = MakeRect(20, area.bottom, 240, 1005);
    EXPECT_EQ(Detect(below), kStripFound); // past the bare light between them
    EXPECT_EQ(below.top, 520 + param.SleeveFilmguideYadjust);

    // Through the search's list: two strip areas from one template.
    param.SleeveNumber = 1;
    param.Sleeve[0] = MakeRect(20, 30, 240, 1005);
    CapsRect areas[kSleeveEntries];
    ASSERT_EQ(search::FindStripAreas(preview.data(), preview.info(), search::StripHolder::film35, areas), 2);
    EXPECT_NEAR(areas[0].bottom, 449, 1);
    EXPECT_EQ(areas[1].top, 522);

    // Twenty templates giving two strips each: the list stops at twenty areas.
    param.SleeveNumber = kSleeveEntries;
    for (CapsRect& t : param.Sleeve)
        t = MakeRect(20, 30, 240, 1005);
    EXPECT_EQ(search::FindStripAreas(preview.data(), preview.info(), search::StripHolder::film35, areas), kSleeveEntries);
}

// Bare light above a short strip, then a band of it: nothing yet, but film further down. On
// 120 the next attempt starts below this area's end, since no strip was counted before it.
TEST_F(StripAreaDetection, FilmEndingHighTriesBelowOnBothHolders)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    Light(50, 80);
    Film(80, 120);
    Light(120, 200);
    Film(200, 990);
    CapsRect a = area;
    EXPECT_EQ(Detect(a), kStripEndedHigh);
    for (search::StripHolder holder : {search::StripHolder::film35, search::StripHolder::film120}) {
        param.SleeveNumber = param.BlowneNumber = 1;
        param.Sleeve[0] = param.Blowne[0] = area;
        CapsRect areas[kSleeveEntries];
        ASSERT_EQ(search::FindStripAreas(preview.data(), preview.info(), holder, areas), 1);
        EXPECT_EQ(areas[0].top, 200 + param.SleeveFilmguideYadjust);
    }
}

TEST_F(StripAreaDetection, ShortOrLeaderOnlyAreas)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    Film(50, 990);
    const CapsRect shortArea = MakeRect(20, 30, 240, 140);
    CapsRect a = shortArea;
    EXPECT_EQ(Detect(a), 0); // the window found is under 100 rows: untouched
    EXPECT_EQ(a.top, shortArea.top);

    // Bright from top to bottom without a sharp fall: the top goes to the bottom, no strip.
    Light(50, 990);
    a = area;
    EXPECT_EQ(Detect(a) & kStripFound, 0);
}

TEST_F(StripAreaDetection, MonochromeTest)
{
    preview.FillGrey(0, 0, 100, 100, 0);
    EXPECT_TRUE(IsMonochromeArea(preview.data(), preview.info(), 0, 0, 100, 100)); // grey 0: no division
    preview.FillGrey(0, 0, 100, 100, 20000);
    EXPECT_TRUE(IsMonochromeArea(preview.data(), preview.info(), 0, 0, 100, 100));
    preview.Fill(0, 0, 100, 100, Pixel48{30000, 20000, 10000});
    EXPECT_FALSE(IsMonochromeArea(preview.data(), preview.info(), 0, 0, 100, 100));
}

// A scratch on clear film, as bright as bare light in two pixels of the first rows, is no
// leader: the area keeps the film's top.
TEST_F(StripAreaDetection, AScratchIsNoLeader)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    preview.FillGrey(20, 50, 240, 990, 30000);
    preview.FillGrey(120, 70, 122, 71, 62000);
    CapsRect a = area;
    EXPECT_EQ(Detect(a), kStripFound);
    EXPECT_EQ(a.top, 50 + param.SleeveFilmguideYadjust);
}

// Model 930 records that the leader moved the top more than 44 rows; other models leave it.
TEST_F(StripAreaDetection, LeaderShiftsTheTopOfModel930)
{
    preview.FillGrey(0, 0, 260, 1010, 500);
    Light(50, 150);
    Film(150, 990);
    for (int model : {kModel5710, kModel930}) {
        param.Scanner = model;
        param.SleeveTopShifted = 0;
        CapsRect a = area;
        EXPECT_EQ(Detect(a), kStripFound) << model;
        EXPECT_EQ(a.top, 150 + param.SleeveFilmguideYadjust);
        EXPECT_EQ(param.SleeveTopShifted, model == kModel930 ? 1 : 0);
    }
}

TEST(ContactSensorStripArea, FixedHeightsAndCandidates)
{
    CapsParameter p{};
    const CapsRect sleeve = MakeRect(50, 10, 250, 500);
    auto cis = [&](const TestPreview& preview) { return DetectSleeveFilmGuideCIS(preview.data(), preview.info(), &sleeve, &p); };

    p.Scanner = kModel47;
    TestPreview exact(300, 540);
    CapsRect r = cis(exact);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 540);

    p.Scanner = kModel930;
    TestPreview exact930(300, 639);
    r = cis(exact930);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 639 - 90);

    // Candidates 452 rows apart: the brightest whose marker columns stay dark.
    p.Scanner = kModel47;
    TestPreview tall(300, 2900);
    tall.FillGrey(50, 904, 250, 1444, 30000);
    r = cis(tall);
    EXPECT_EQ(r.top, 904);
    EXPECT_EQ(r.bottom, 1444);
    tall.FillGrey(0, 0, 40, 2900, 9000); // every candidate's marker lit: none qualifies
    r = cis(tall);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 2900);
    p.Scanner = kModel930; // the same fall-back for model 930
    r = cis(tall);
    EXPECT_EQ(r.bottom, 2900);
    // Candidates below a short preview's end are not measured (their marker columns would read
    // dark): none qualifies here either.
    TestPreview shorter(300, 1890);
    shorter.FillGrey(0, 0, 40, 1890, 9000);
    r = cis(shorter);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 1890);

    p.Scanner = kModel5710; // other models: the template
    r = cis(tall);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.bottom, 500);
}

} // namespace
} // namespace caps
