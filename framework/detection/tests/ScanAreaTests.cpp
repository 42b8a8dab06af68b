// Scan-area selection: the four rules and their statuses.
#include "framework/detection/ScanAreaSelection.h"

#include <gtest/gtest.h>

namespace caps {
namespace {

CAPS2_FRAME_INFO Frame(int x, int y, int w, int h, double left = 3, double right = 3, double top = 3, double bottom = 3)
{
    CAPS2_FRAME_INFO f{};
    f.frameX = f.x = uint16_t(x);
    f.frameY = f.y = uint16_t(y);
    f.frameWidth = f.width = uint16_t(w);
    f.frameHeight = f.height = uint16_t(h);
    f.edgeLeft = left, f.edgeRight = right, f.edgeTop = top, f.edgeBottom = bottom;
    return f;
}

TEST(ScanArea, FrameAndRatio)
{
    CAPS2_FRAME_INFO f = Frame(10, 20, 101, 152);
    f.x = 0;
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaFrame), kScanAreaDone);
    EXPECT_EQ(f.x, 10);
    // Height / width 1.5 on 101 x 152: 100 x 150, centred.
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaRatio, 1.5), kScanAreaDone);
    EXPECT_EQ(f.x, 10);
    EXPECT_EQ(f.y, 21);
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.height, 150);
    // A flat ratio: the full rounded width, the height from it.
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaRatio, 0.5), kScanAreaDone);
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.height, 50);
    EXPECT_EQ(f.y, 20 + 51);
    // A ratio that is not positive fits nothing and changes nothing.
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaRatio, 0.0), kScanAreaNoFit);
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaRatio, -2.0), kScanAreaNoFit);
    EXPECT_EQ(f.height, 50);
    EXPECT_EQ(CAPS2_SelectScanArea(&f, 0), kScanAreaBadMode);
    EXPECT_EQ(CAPS2_SelectScanArea(&f, 5), kScanAreaBadMode);
}

TEST(ScanArea, TargetSizeByEdgeStrengths)
{
    // The thumbnail thread's call on a frame of 100 x 60.
    CAPS2_FRAME_INFO f = Frame(40, 50, 100, 60);
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaByEdges, 60 - 4, 100 - 4), kScanAreaDone);
    EXPECT_EQ(f.x, 42);
    EXPECT_EQ(f.y, 52);
    EXPECT_EQ(f.width, 96);
    EXPECT_EQ(f.height, 56);

    // One pixel wider: equal strengths round to a pixel each side.
    f = Frame(40, 50, 100, 60);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, 60, 101);
    EXPECT_EQ(f.x, 39);
    EXPECT_EQ(f.width, 102);
    // The weaker side moves further out.
    f = Frame(40, 50, 100, 60, 1, 9);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, 60, 110);
    EXPECT_EQ(f.x, 40 - 9);
    EXPECT_EQ(f.width, 110);
    // A strong side stays and is marked unmeasured; the weak one takes all.
    f = Frame(40, 50, 100, 60, 20, 3);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, 60, 110);
    EXPECT_EQ(f.x, 40);
    EXPECT_EQ(f.width, 110);
    EXPECT_EQ(f.edgeLeft, kUnmeasuredEdge);
    EXPECT_EQ(f.edgeRight, 3);
    // Both strengths 0: nothing to share.
    f = Frame(40, 50, 100, 60, 0, 0, 0, 0);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, 70, 110);
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.height, 60);
    // Targets equal to the frame: the area is the frame, strong edges still marked.
    f = Frame(40, 50, 100, 60, 16, 2, 30, 15);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, 60, 100);
    EXPECT_EQ(f.x, 40);
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.edgeLeft, kUnmeasuredEdge);
    EXPECT_EQ(f.edgeTop, kUnmeasuredEdge);
    EXPECT_EQ(f.edgeBottom, 15);
    // A negative target counts as 0.
    f = Frame(40, 50, 100, 60);
    CAPS2_SelectScanArea(&f, kScanAreaByEdges, -5, -5);
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.x, 90);
}

// The new size placed by the area's present size, before it is replaced.
TEST(ScanArea, ResizedAndTheNoOpAdjust)
{
    CAPS2_FRAME_INFO f = Frame(40, 50, 100, 60);
    f.width = 80;
    EXPECT_EQ(CAPS2_SelectScanArea(&f, kScanAreaResized, 30, 60), kScanAreaDone);
    EXPECT_EQ(f.x, 40 - (80 - 60) / 2);
    EXPECT_EQ(f.y, 50 - (60 - 30) / 2);
    EXPECT_EQ(f.width, 60);
    EXPECT_EQ(f.height, 30);
    unsigned char* data = nullptr;
    EXPECT_EQ(CAPS2_AdjustImage(nullptr, &data, 7), 0);
}

} // namespace
} // namespace caps
