// Short strips through `twscan --batch --film negative`: three frames a strip leave bare light
// in the lower half of each window, which the holder preview of the multi-frame mode shows
// dimmer than a film preview does. Every frame is delivered once, where it lies on the film,
// and the bare light gives no file (it gave two blank frames when it read as strips of its own).
#include "tools/framecases/BatchCases.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameCasesThroughTheScanClient, ShortStripsGiveTheirFramesAndNoBareLight)
{
    framecases::FrameCase shortStrips;
    for (const framecases::FrameCase& c : framecases::AllCases())
        if (c.name == "35-neg-gap2-x3-normal")
            shortStrips = c;
    ASSERT_FALSE(shortStrips.name.empty());
    framecases::BatchSetup setup;
    setup.twscan = TWSCAN;
    setup.stageRoot = STAGE_ROOT;
    const framecases::BatchScore s = framecases::RunBatchCase(shortStrips, setup);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.expected, 6);
    EXPECT_EQ(s.delivered, 6);
    EXPECT_EQ(s.blank, 0);
    EXPECT_EQ(s.missed, 0);
    EXPECT_EQ(s.acrossTwo, 0);
    EXPECT_EQ(s.extra, 0);
    // Each side and the size within 1 mm: the delivered area lies 2 preview pixels (0.25 mm)
    // inside each side of the frame found, which lies on the picture's edges.
    EXPECT_LE(s.worstPlaceMm, 1.0);
    EXPECT_LE(s.worstSizeMm, 1.0);
    for (const framecases::DeliveredFrame& f : s.files)
        EXPECT_GT(f.match, 0.8);
}

} // namespace
