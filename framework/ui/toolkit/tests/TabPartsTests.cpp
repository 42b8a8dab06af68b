// The tab parts: the piece table, masks from the parts picture's black pixels, pieces and their
// shadows painted in a colour through the picture, the quarter turn of vertical titles, and a
// missing picture.
#include "ToolkitTestSupport.h"

#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LException.h"

using namespace toolkittests;

namespace {

// The colour of a pixel of a 32-bit offscreen, 8 bits a channel.
panetests::RGB PixelOf(LGWorld& world, int h, int v)
{
    PixMapHandle pm = world.GetPixMap();
    const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + v * GetPixRowBytes(pm) + h * 4;
    return panetests::RGB{p[1], p[2], p[3]};
}

void SetPixel(LGWorld& world, int h, int v, UInt8 r, UInt8 g, UInt8 b)
{
    PixMapHandle pm = world.GetPixMap();
    UInt8* p = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + v * GetPixRowBytes(pm) + h * 4;
    p[0] = 0;
    p[1] = r;
    p[2] = g;
    p[3] = b;
}

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

class TabParts : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ULVDrawingUtils::Initialize();
    }
};

TEST_F(TabParts, PiecesLieWhereTheTableSays)
{
    Rect r{};
    ULVDrawingUtils::GetPartsRect(kTabShadowRight, r);
    const Rect shadowRight = R(0, 24, 20, 38), cornerShadow = R(26, 18, 34, 26);
    EXPECT_TRUE(EqualRect(&r, &shadowRight));
    ULVDrawingUtils::GetPartsRect(kShadowBottomRight, r);
    EXPECT_TRUE(EqualRect(&r, &cornerShadow));
    EXPECT_EQ(ULVDrawingUtils::PartWidth(kTabLargeTopEnd), 20);
    EXPECT_EQ(ULVDrawingUtils::PartHeight(kTabLargeTopEnd), 12);
}

TEST_F(TabParts, MasksCoverTheBlackPixelsOfAPiece)
{
    RgnHandle end = ULVDrawingUtils::BuildPartsMask(kTabLargeLeftEnd);
    EXPECT_TRUE(PtInRgn(Point{18, 11}, end));   // the foot of the slope
    EXPECT_FALSE(PtInRgn(Point{1, 1}, end));    // the transparent corner beside it
    Rect bounds{};
    GetRegionBounds(end, &bounds);
    EXPECT_GE(bounds.left, 0);
    EXPECT_LE(bounds.right, 12);
    DisposeRgn(end);
    RgnHandle shadow = ULVDrawingUtils::BuildPartsMask(kTabShadowRight);  // greys only
    EXPECT_TRUE(EmptyRgn(shadow));
    DisposeRgn(shadow);
}

TEST_F(TabParts, APieceWithItsShadowFillsItsRectangle)
{
    LGWorld world(R(0, 0, 8, 8), 32, 0, nullptr, nullptr, &kWhite);
    ASSERT_TRUE(world.BeginDrawing());
    const RGBColor blue{0x2222, 0x4444, 0xCCCC};
    ULVDrawingUtils::DrawPartsWithShadow(kPanelBottomRight, kShadowBottomRight, blue,
                                         GetPortBitMapForCopyBits(world.GetMacGWorld()), R(0, 0, 8, 8), srcCopy);
    world.EndDrawing();
    EXPECT_EQ(PixelOf(world, 0, 0), (panetests::RGB{0x22, 0x44, 0xCC}));  // the corner's square side
    const panetests::RGB rim = PixelOf(world, 6, 2);                      // beside the corner: shadow
    EXPECT_LT(rim.r, 0xFF);
    EXPECT_EQ(rim.r, rim.b);
    EXPECT_EQ(PixelOf(world, 7, 7).r, 0xFF);  // the far corner stays clear
}

TEST_F(TabParts, ColoursArePaintedThroughThePieceWithSmoothEdges)
{
    LGWorld world(R(0, 0, 20, 12), 32, 0, nullptr, nullptr, &kWhite);
    ASSERT_TRUE(world.BeginDrawing());
    const RGBColor red{0xFFFF, 0, 0};
    ULVDrawingUtils::DrawParts(kTabLargeLeftEnd, red, GetPortBitMapForCopyBits(world.GetMacGWorld()),
                               R(0, 0, 20, 12), srcCopy, nullptr);
    world.EndDrawing();
    EXPECT_EQ(PixelOf(world, 11, 19), (panetests::RGB{0xFF, 0, 0}));
    EXPECT_EQ(PixelOf(world, 0, 0), (panetests::RGB{0xFF, 0xFF, 0xFF}));
    bool blended = false;
    for (int x = 0; x < 12 && !blended; ++x) {
        const panetests::RGB p = PixelOf(world, x, 10);
        blended = p.g > 0 && p.g < 0xFF;
    }
    EXPECT_TRUE(blended);
}

TEST_F(TabParts, RotationTurnsAQuarterClockwise)
{
    LGWorld source(R(0, 0, 2, 3), 32), dest(R(0, 0, 3, 2), 32);
    // Source 3 wide, 2 high: row 0 = a b c, row 1 = d e f.
    const UInt8 values[2][3] = {{10, 20, 30}, {40, 50, 60}};
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 3; ++h)
            SetPixel(source, h, v, values[v][h], 0, 0);
    ULVDrawingUtils::RotateBits(source.GetPixMap(), dest.GetPixMap(), R(0, 0, 2, 3), R(0, 0, 3, 2));
    EXPECT_EQ(PixelOf(dest, 0, 0).r, 40);  // the source's bottom-left
    EXPECT_EQ(PixelOf(dest, 1, 0).r, 10);  // then its top-left
    EXPECT_EQ(PixelOf(dest, 0, 2).r, 60);
    EXPECT_EQ(PixelOf(dest, 1, 2).r, 30);
}

TEST_F(TabParts, TheOffscreenIsMadeOnceAndAMissingPictureIsAnError)
{
    ULVDrawingUtils::Initialize();  // kept
    EXPECT_TRUE(ULVDrawingUtils::IsInitialized());
    ULVDrawingUtils::Terminate();
    CloseResFile(layouts);
    layouts = -1;
    EXPECT_NE(ppobCodeOf([] { ULVDrawingUtils::Initialize(); }), noErr);
    EXPECT_FALSE(ULVDrawingUtils::IsInitialized());
    layouts = OpenResourceFileAtPath(layoutsPath, fsRdPerm);
    ULVDrawingUtils::Initialize();
    EXPECT_TRUE(ULVDrawingUtils::IsInitialized());
}

}  // namespace
