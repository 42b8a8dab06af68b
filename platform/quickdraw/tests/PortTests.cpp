// Ports, offscreen worlds, the screen device, colour tables, screenshots and the cursor.
#include "QDTestSupport.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "testsupport/TempRoot.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

using namespace qdt;

// The tests build offscreen worlds, draw into them through the current port and check the result,
// either with library queries or by reading pixel memory through the World helper. A World makes
// itself current when built and puts the former port back when destroyed, so its scope decides
// where drawing lands. Where a test calls NewGWorld itself, it has to switch ports and dispose of
// the world by hand. The allocation limit and the cursor record outlive a single call, so the
// tests that use them set them to a known state.
TEST(Ports, NewGWorldAtEveryDepth)
{
    struct Case {
        SInt16 depth;
        int pixelSize;
        int rowBytes;  // for 33 pixels, rows rounded to four bytes
    };
    // At 33 pixels a row ends just past a four-byte boundary in the packed depths: one bit deep
    // needs 5 bytes and takes 8, four bits deep needs 17 and takes 20. Depth 0 is expected to give
    // the same 32-bit world as asking for 32.
    const Case cases[] = {{1, 1, 8}, {2, 2, 12}, {4, 4, 20}, {8, 8, 36}, {16, 16, 68}, {32, 32, 132}, {0, 32, 132}};
    for (const Case& c : cases) {
        GWorldPtr world = nullptr;
        Rect bounds = R(0, 0, 33, 5);
        ASSERT_EQ(NewGWorld(&world, c.depth, &bounds, nullptr, nullptr, useTempMem), noErr) << c.depth;
        PixMapHandle pm = GetGWorldPixMap(world);
        EXPECT_TRUE(LockPixels(pm));
        EXPECT_EQ(GetPixDepth(pm), c.pixelSize);
        EXPECT_EQ(GetPixRowBytes(pm), c.rowBytes);
        // The mask covers the top two bits, so bit 14 must be clear as well as bit 15 set. The row
        // length proper is in the low 14 bits.
        EXPECT_EQ(UInt16((**pm).rowBytes) & 0xC000, 0x8000) << "the flag marks a pixel map";
        EXPECT_TRUE(IsPortOffscreen(world));
        // Only indexed depths, 8 bits and below, carry a colour table; 16 and 32 hold the colour
        // in the pixel.
        EXPECT_EQ(((**pm).pmTable != nullptr), c.pixelSize <= 8);
        // Fresh pixels are white.
        GrafPtr saved;
        GetPort(&saved);
        SetPort(world);
        RGBColor px;
        // GetCPixel reads the current port, hence the SetPort before it. The point (32, 4) is the
        // last pixel of the 33x5 world, so the white fill must reach the far corner.
        GetCPixel(32, 4, &px);
        EXPECT_EQ(px.red, 0xFFFF) << c.depth;
        // The old port has to be current again before the world is disposed of, or the current
        // port would be a dead one.
        SetPort(saved);
        UnlockPixels(pm);
        EXPECT_EQ(GetPixelsState(pm) & pixelsLocked, 0u);
        DisposeGWorld(world);
    }
}

TEST(Ports, NewGWorldFailures)
{
    GWorldPtr world = nullptr;
    Rect bounds = R(0, 0, 10, 10);
    EXPECT_EQ(NewGWorld(&world, 24, &bounds, nullptr, nullptr, 0), cDepthErr);
    EXPECT_EQ(world, nullptr);
    Rect inverted = R(10, 10, 0, 0);
    EXPECT_EQ(NewGWorld(&world, 32, &inverted, nullptr, nullptr, 0), paramErr);
    Rect tooWide = R(0, 0, 5000, 2);  // 20000 bytes a row is past the 14-bit row length
    EXPECT_NE(NewGWorld(&world, 32, &tooWide, nullptr, nullptr, 0), noErr);
    // Out of memory in temporary memory and then in the heap.
    MemTestSetAllocationLimit(4096);
    // 1000 x 1000 pixels at four bytes is about 4 MB, far over the 4096-byte limit.
    Rect big = R(0, 0, 1000, 1000);
    EXPECT_EQ(NewGWorld(&world, 32, &big, nullptr, nullptr, useTempMem), memFullErr);
    EXPECT_EQ(world, nullptr);
    // The checks above are EXPECTs, which carry on after a failure, so this reset is reached and
    // later tests don't inherit the limit.
    MemTestSetAllocationLimit(0);
}

TEST(Ports, CustomColourTablesDecideTheIndexes)
{
    // The driver's own one-bit table: entry 0 black, entry 1 white.
    CTabHandle ct = reinterpret_cast<CTabHandle>(NewHandleClear(8 + 2 * 8));
    (**ct).ctSeed = 1;
    (**ct).ctFlags = SInt16(0x8000);
    (**ct).ctSize = 1;
    (**ct).ctTable[0] = ColorSpec{0, {0, 0, 0}};
    (**ct).ctTable[1] = ColorSpec{1, {0xFFFF, 0xFFFF, 0xFFFF}};
    World w(8, 1, 1, ct);
    EXPECT_EQ(w.index(0, 0), 1u);  // white
    Rect left = R(0, 0, 4, 1);
    PaintRect(&left);
    EXPECT_EQ(w.index(0, 0), 0u);
    // Eight one-bit pixels share one byte, leftmost in the high bit. The painted left four became
    // index 0 and the right four kept index 1: binary 00001111.
    EXPECT_EQ(w.row(0)[0], 0x0F);
    // The table goes while the world is still alive, so the world must not need this handle when
    // it is torn down at the end of the test.
    DisposeCTable(ct);
    SInt32 a = GetCTSeed(), b = GetCTSeed();
    EXPECT_NE(a, b);
    EXPECT_GT(a, 1023);
}

TEST(Ports, CurrentPortAndDevice)
{
    World a(4, 4);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, a.get());
    // World passes a null device to SetGWorld, so the current device must have been taken from the
    // world itself.
    EXPECT_EQ(GetGWorldDevice(a.get()), device);
    {
        // The inner scope checks nesting: b's destructor has to make a current again.
        World b(4, 4);
        GetPort(&port);
        EXPECT_EQ(port, b.get());
    }
    GetPort(&port);
    EXPECT_EQ(port, a.get());

    GDHandle main = GetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetDeviceList(), main);
    // The main device is both head and end of the list, so a loop over devices runs once.
    EXPECT_EQ(GetNextDevice(main), nullptr);
    Rect screen = (**main).gdRect;
    EXPECT_EQ(screen.right - screen.left, kScreenWidth);
    EXPECT_EQ(screen.bottom - screen.top, kScreenHeight);
    EXPECT_EQ(GetPixDepth((**main).gdPMap), 32);
    EXPECT_TRUE(TestDeviceAttribute(main, mainScreen));

    CGrafPtr created = CreateNewPort();
    ASSERT_NE(created, nullptr);
    Rect bounds;
    GetPortBounds(created, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &screen));
    DisposePort(created);
    EXPECT_FALSE(IsValidPort(created));
}

TEST(Ports, FlushCountsAndDirtyState)
{
    World w(4, 4);
    // The white fill of a new world doesn't count as drawing.
    EXPECT_FALSE(QDIsPortBufferDirty(w.get()));
    Rect r = R(0, 0, 2, 2);
    PaintRect(&r);
    EXPECT_TRUE(QDIsPortBufferDirty(w.get()));
    EXPECT_EQ(QDFlushPortBuffer(w.get(), nullptr), noErr);
    EXPECT_FALSE(QDIsPortBufferDirty(w.get()));
    EXPECT_EQ(qdtest::FlushCount(w.get()), 1);
}

TEST(Ports, PortsWriteOutAsPNG)
{
    testsupport::TempRoot root;
    World w(7, 5);
    RGBColor c = Rgb(10, 200, 30);
    RGBForeColor(&c);
    Rect r = R(2, 1, 5, 3);
    PaintRect(&r);
    std::string path = (root.path() / "port.png").string();
    ASSERT_EQ(qdtest::WritePortPNG(w.get(), path), noErr);
    // A failed write must leave nothing behind, which the entry count on the next line would show.
    EXPECT_EQ(qdtest::WritePortPNG(w.get(), (root.path() / "missing" / "x.png").string()), ioErr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 3);  // root, home, the PNG

    // Read it back with libpng.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // libpng fills in the format while reading the header, so the wanted one is set after that and
    // before the buffer is sized: 7 x 5 x 3 = 105 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 7u);
    ASSERT_EQ(image.height, 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* p = &pixels[size_t((y * 7 + x) * 3)];
            RGB8 want = (x >= 2 && x < 5 && y >= 1 && y < 3) ? RGB8{10, 200, 30} : kWhite;
            EXPECT_EQ((RGB8{p[0], p[1], p[2]}), want) << x << "," << y;
        }
}

TEST(Ports, CursorStateIsRecorded)
{
    qdtest::ResetCursorState();
    InitCursor();
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);
    EXPECT_EQ(SetThemeCursor(kThemePointingHandCursor), noErr);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Theme);
    EXPECT_EQ(qdtest::CurrentCursor().theme, kThemePointingHandCursor);
    EXPECT_EQ(SetThemeCursor(999), themeBadCursorIndexErr);
    CursHandle watch = GetCursor(watchCursor);
    ASSERT_NE(watch, nullptr);
    SetCursor(*watch);
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Custom);
    EXPECT_EQ(qdtest::CurrentCursor().custom.hotSpot.h, (**watch).hotSpot.h);
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    // The arrow is passed as a local copy, so it must be recognised by its content and not by its
    // address.
    EXPECT_EQ(qdtest::CurrentCursor().kind, qdtest::CursorKind::Arrow);
    HideCursor();
    HideCursor();
    ShowCursor();
    EXPECT_EQ(qdtest::CurrentCursor().hideLevel, 1);
    ObscureCursor();
    EXPECT_TRUE(qdtest::CurrentCursor().obscured);
    ShowCursor();
    ShowCursor();
    // Two hides and one show left the level at 1. The first show here brings it to 0 and the
    // second must not take it below.
    EXPECT_EQ(qdtest::CurrentCursor().hideLevel, 0);
    EXPECT_FALSE(qdtest::CurrentCursor().obscured);
    // The four are InitCursor, the accepted theme cursor, the watch and the arrow. The rejected
    // index 999 and the hide, show and obscure calls add nothing.
    EXPECT_EQ(qdtest::CurrentCursor().changes, 4);
}
