// The grey ramp, blending, offscreen worlds and the drawing-state guards, checked by pixels and
// by the port state read back.

#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/powerplant/UGraphicUtils.h"

#include <gtest/gtest.h>

namespace {

// The arguments follow Rect's own field order: top, left, bottom, right. R(0, 0, 20, 40) is
// therefore 40 wide and 20 high. The casts are needed because an int does not go into an SInt16
// inside braces without a narrowing error.
Rect R(int top, int left, int bottom, int right)
{
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Takes h before v, the reverse of the order in R. It reads the current port, so the world under
// test must be between BeginDrawing and EndDrawing when this is called.
RGBColor PixelAt(SInt16 h, SInt16 v)
{
    RGBColor c;
    GetCPixel(h, v, &c);
    return c;
}

TEST(GrayRamp, RunsFromWhiteToBlackThroughTheIndicesThePanesUse)
{
    struct Case {
        SInt16 index;
        UInt16 value;
    };
    // The ramp is not one even slope, so a single formula cannot replace it. Down to index 7 the
    // listed values fall by 0x1111 a step (0xFFFF - 7 x 0x1111 = 0x8888), but index 9 is 0x5555
    // where that slope would give 0x6666.
    const Case cases[] = {{0, 0xFFFF}, {2, 0xDDDD}, {4, 0xBBBB}, {5, 0xAAAA}, {7, 0x8888},
                          {9, 0x5555}, {10, 0x4444}, {11, 0x2222}, {12, 0x1111}, {13, 0x0000}};
    for (const Case& c : cases) {
        RGBColor color = UGAColorRamp::GetColor(c.index);
        EXPECT_EQ(color.red, c.value) << c.index;
        EXPECT_EQ(color.green, c.value) << c.index;
        EXPECT_EQ(color.blue, c.value) << c.index;
    }
    // Strict descent also covers the indices the table leaves out, 1, 3, 6 and 8: each must lie
    // between its neighbours and equal neither.
    for (SInt16 i = 1; i <= 13; ++i)
        EXPECT_LT(UGAColorRamp::GetGrayValue(i), UGAColorRamp::GetGrayValue(i - 1)) << i;
    EXPECT_EQ(UGAColorRamp::GetGrayValue(-3), 0xFFFF);  // outside: the nearer end
    EXPECT_EQ(UGAColorRamp::GetGrayValue(40), 0x0000);
    EXPECT_EQ(UGAColorRamp::GetBlackColor().red, 0);
    EXPECT_EQ(UGAColorRamp::GetWhiteColor().blue, 0xFFFF);
}

// Gives each test a white world of 40 by 20 pixels, 32 bits deep, that is already the current
// port. The tests can call QuickDraw directly, and the blend results can be worked out from a
// known 0xFFFF in each channel.
class Offscreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = new LGWorld(R(0, 0, 20, 40), 32, useTempMem);
        ASSERT_TRUE(world->BeginDrawing());
        // EraseRect fills with the back colour, so white has to be set before the erase.
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        Rect all = R(0, 0, 20, 40);
        EraseRect(&all);
    }
    void TearDown() override
    {
        // Drawing ends first, so that the port is handed back before the world that holds the
        // current one is deleted.
        world->EndDrawing();
        delete world;
    }
    LGWorld* world = nullptr;
};

TEST_F(Offscreen, BlendPaintsTheWeightOfTheForeColourOverWhatIsThere)
{
    const RGBColor black{0, 0, 0};
    // A single UInt16 weight applies to all three channels alike.
    UGraphicUtils::BlendGraphic(R(0, 0, 10, 10), UInt16(0x4444), black);
    // The pixel keeps 1 - 0x4444/0xFFFF of white: 0xBBBB, as 8 bits 0xBB.
    EXPECT_EQ(PixelAt(5, 5).red >> 8, 0xBB);
    EXPECT_EQ(PixelAt(5, 5).green >> 8, 0xBB);
    EXPECT_EQ(PixelAt(15, 5).red, 0xFFFF);  // outside the rectangle untouched

    // Weighted by a ramp colour against black, over a grey field: 0x5555 of black over 0x8888.
    RGBColor mid = UGAColorRamp::GetColor(colorRamp_Gray7);
    RGBForeColor(&mid);
    // This field starts at column 20 and row 10, clear of the first rectangle, so the earlier
    // blend has no part in the result.
    Rect field = R(10, 20, 20, 40);
    PaintRect(&field);
    UGraphicUtils::BlendGraphic(field, UGAColorRamp::GetColor(colorRamp_Gray9), black);
    // 0x8888 x (1 - 0x5555/0xFFFF) = 0x5B05 -> 8-bit 0x5B.
    EXPECT_EQ(PixelAt(30, 15).red >> 8, 0x5B);

    // A colour weight blends each channel by its own weight.
    const RGBColor red{0xFFFF, 0, 0};
    // Red has full weight, but source and ground are both 0xFFFF there, so it stays 0xFF. Green
    // mixes 0 into white at 0x8000, leaving 0xFFFF - 0x8000 = 0x7FFF, or 0x7F in 8 bits. Blue has
    // weight 0 and keeps the white.
    UGraphicUtils::BlendGraphic(R(0, 30, 5, 40), RGBColor{0xFFFF, 0x8000, 0}, red);
    RGBColor c = PixelAt(35, 2);
    EXPECT_EQ(c.red >> 8, 0xFF);
    EXPECT_EQ(c.green >> 8, 0x7F);
    EXPECT_EQ(c.blue >> 8, 0xFF);
}

TEST_F(Offscreen, BlendPutsThePenAndColoursBack)
{
    // Both colours differ from what the blend is given below, black at weight 0x8000. A blend that
    // left its own colour or weight behind in the port would show in the values read back.
    const RGBColor blue{0, 0, 0xFFFF}, op{0x1234, 0x1234, 0x1234};
    RGBForeColor(&blue);
    OpColor(&op);
    PenSize(3, 3);
    PenMode(patXor);
    UGraphicUtils::BlendGraphic(R(0, 0, 4, 4), UInt16(0x8000), RGBColor{0, 0, 0});
    RGBColor fore, opNow;
    GetForeColor(&fore);
    GetPortOpColor(world->GetMacGWorld(), &opNow);
    EXPECT_EQ(fore.blue, 0xFFFF);
    EXPECT_EQ(fore.red, 0);
    EXPECT_EQ(opNow.red, 0x1234);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnMode, patXor);
}

TEST(GWorld, AllocatesLocksDrawsAndCopies)
{
    // Kept to compare with the port that is current after the outermost EndDrawing.
    GrafPtr before = nullptr;
    GetPort(&before);
    const RGBColor back{0, 0xFFFF, 0};
    LGWorld src(R(0, 0, 10, 10), 32, useTempMem, nullptr, nullptr, &back);
    EXPECT_EQ(src.GetPixelDepth(), 32);
    Rect b;
    src.GetBounds(b);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.bottom, 10);

    // Unlocked by hand first, so that the lock found after BeginDrawing must come from
    // BeginDrawing and not from an earlier one.
    UnlockPixels(src.GetPixMap());
    ASSERT_TRUE(src.BeginDrawing());
    EXPECT_TRUE(src.IsDrawing());
    EXPECT_TRUE(GetPixelsState(src.GetPixMap()) & pixelsLocked);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, src.GetMacGWorld());
    EXPECT_EQ(PixelAt(5, 5).green, 0xFFFF);  // started erased in the back colour
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    // Columns 0 to 4 turn red and 5 to 9 stay green, which gives the scaled copy below an edge to
    // show.
    Rect half = R(0, 0, 10, 5);
    PaintRect(&half);
    // Calls nest and must be paired. The inner EndDrawing leaves src as the current port; the
    // outer one brings the earlier port back and unlocks the pixels.
    ASSERT_TRUE(src.BeginDrawing());  // nested
    src.EndDrawing();
    GetPort(&now);
    EXPECT_EQ(now, src.GetMacGWorld());
    src.EndDrawing();
    GetPort(&now);
    EXPECT_EQ(now, before);
    EXPECT_FALSE(GetPixelsState(src.GetPixMap()) & pixelsLocked);

    // Copied scaled into a world twice as large.
    LGWorld dst(R(0, 0, 20, 20), 32);
    // Neither world is between BeginDrawing and EndDrawing here, so CopyImage has to manage
    // without it. At twice the size the colour edge moves from column 5 to column 10: column 2
    // comes from source column 1, red, and column 15 from source column 7, green.
    src.CopyImage(dst.GetMacGWorld(), R(0, 0, 20, 20));
    // The copy alone does not make dst the current port, which PixelAt reads.
    ASSERT_TRUE(dst.BeginDrawing());
    EXPECT_EQ(PixelAt(2, 10).red, 0xFFFF);
    EXPECT_EQ(PixelAt(2, 10).green, 0);
    EXPECT_EQ(PixelAt(15, 10).green, 0xFFFF);
    EXPECT_EQ(PixelAt(15, 10).red, 0);
    dst.EndDrawing();

    // Resized: the new bounds hold.
    dst.Update(R(0, 0, 30, 50), 32);
    dst.GetBounds(b);
    EXPECT_EQ(b.right, 50);
    EXPECT_EQ(b.bottom, 30);
}

TEST(GWorld, AnImpossibleWorldThrowsAndLeavesNothing)
{
    // Without the flag a constructor that did not throw would pass unnoticed, since the checks in
    // the catch block would just be skipped.
    bool threw = false;
    try {
        LGWorld w(R(0, 0, 10, 10), 3);  // no such depth
    } catch (const LException& e) {
        threw = true;
        EXPECT_NE(e.GetErrorCode(), 0);
    }
    EXPECT_TRUE(threw);
    threw = false;
    try {
        // Each side still fits an SInt16, but 28672 x 28672 pixels of 4 bytes come to
        // 3,288,334,336 bytes, more than a signed 32-bit size can hold.
        LGWorld w(R(0, 0, 0x7000, 0x7000), 32);  // too large for memory
    } catch (const LException&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
}

TEST_F(Offscreen, GuardsPutTheirPartOfTheStateBack)
{
    const RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0}, blue{0, 0, 0xFFFF};
    // All of this is set before the guards exist, because it is what they must bring back. The
    // values differ from those used inside the block, so a guard that restores nothing is caught.
    RGBForeColor(&red);
    RGBBackColor(&green);
    PenSize(2, 2);
    TextFont(4);
    TextSize(18);
    TextFace(bold);
    TextMode(srcCopy);
    Rect clip = R(1, 1, 9, 9);
    ClipRect(&clip);
    {
        // Each guard looks after its own part of the port. They are destroyed in reverse order:
        // origin first, then clip, text, and last the colours and pen.
        StColorPenState colorPen;
        StTextState text;
        StClipRgnState clipState(R(0, 0, 2, 2));
        StPortOriginState origin;
        // The static Normalize calls change the current port and must come after the guards are
        // built. Called earlier, they would make the normalized state the one that is saved.
        StColorPenState::Normalize();
        StTextState::Normalize();
        RGBForeColor(&blue);
        PenMode(patXor);
        TextSize(9);
        SetOrigin(5, 5);
        // The clip now changes a second time through the guard itself. The guard must still go
        // back to the clip from before it was built, (1, 1, 9, 9), and not to the (0, 0, 2, 2) it
        // was given.
        clipState.ClipToDifference(R(0, 0, 1, 1));
    }
    RGBColor c;
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.blue, 0);
    GetBackColor(&c);
    EXPECT_EQ(c.green, 0xFFFF);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.v, 2);
    // The test sets no pen mode before the block, so this is the mode a new port starts with;
    // patXor from the block must be gone.
    EXPECT_EQ(pen.pnMode, patCopy);
    CGrafPtr port = world->GetMacGWorld();
    EXPECT_EQ(GetPortTextFont(port), 4);
    EXPECT_EQ(GetPortTextSize(port), 18);
    EXPECT_EQ(GetPortTextFace(port), bold);
    EXPECT_EQ(GetPortTextMode(port), srcCopy);
    Rect bounds;
    // SetOrigin shows in the port bounds: without the origin guard left and top would read 5.
    GetPortBounds(port, &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    // GetClip copies into a region the caller supplies, so the test allocates one and disposes of
    // it afterwards.
    RgnHandle rgn = NewRgn();
    GetClip(rgn);
    Rect rb;
    GetRegionBounds(rgn, &rb);
    EXPECT_TRUE(EqualRect(&rb, &clip));
    DisposeRgn(rgn);
}

TEST(ColorPortState, RestoresAnotherPortAndTheCurrentOne)
{
    LGWorld a(R(0, 0, 10, 10), 32), b(R(0, 0, 10, 10), 32);
    ASSERT_TRUE(a.BeginDrawing());
    const RGBColor red{0xFFFF, 0, 0};
    // Port b is made current just long enough to colour it. Port a must be current again before
    // the guard is built, since that is the port the guard has to return to.
    SetGWorld(b.GetMacGWorld(), nullptr);
    RGBForeColor(&red);
    SetGWorld(a.GetMacGWorld(), nullptr);
    {
        // Building the guard on b also makes b current, so the plain QuickDraw calls in this block
        // act on b.
        StColorPortState state(b.GetMacGWorld());
        GrafPtr now;
        GetPort(&now);
        EXPECT_EQ(now, b.GetMacGWorld());
        StColorPortState::Normalize();
        SetOrigin(3, 4);
        TextMode(srcXor);
    }
    GrafPtr now;
    GetPort(&now);
    EXPECT_EQ(now, a.GetMacGWorld());
    RGBColor c;
    // b is read through port accessors, which leave a as the current port.
    GetPortForeColor(b.GetMacGWorld(), &c);
    EXPECT_EQ(c.red, 0xFFFF);
    // srcOr is the text mode a new port starts with, so the srcXor set in the block was undone.
    EXPECT_EQ(GetPortTextMode(b.GetMacGWorld()), srcOr);
    Rect bounds;
    GetPortBounds(b.GetMacGWorld(), &bounds);
    EXPECT_EQ(bounds.left, 0);
    a.EndDrawing();
}

}  // namespace
