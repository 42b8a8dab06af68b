// Offscreen worlds, the grey and black-and-white colour tables and the offscreen pixels.
#include "framework/image/UImage.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LGWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(UImageTables, GreyAndBlackAndWhiteColourTables)
{
    // Uninverted tables run from black at entry 0 to white at the last entry; inverted ones run
    // the other way.
    for (SInt16 inverted : {0, 1}) {
        CTabHandle bw = UImage::CreateCTabHandle(1, inverted);
        ASSERT_NE(bw, nullptr);
        EXPECT_EQ((**bw).ctSeed, 1);
        EXPECT_EQ(UInt16((**bw).ctFlags), 0x8000);
        EXPECT_EQ((**bw).ctSize, 1);
        EXPECT_EQ((**bw).ctTable[0].rgb.red, inverted ? 0xFFFF : 0);
        EXPECT_EQ((**bw).ctTable[1].rgb.blue, inverted ? 0 : 0xFFFF);
        // The caller owns the table and releases it as a handle.
        DisposeHandle(reinterpret_cast<Handle>(bw));

        CTabHandle gray = UImage::CreateCTabHandle(8, inverted);
        ASSERT_NE(gray, nullptr);
        EXPECT_EQ((**gray).ctSize, 255);
        for (int k : {0, 1, 128, 255}) {
            EXPECT_EQ((**gray).ctTable[k].value, k);
            // 257 spreads 0 to 255 over the 16-bit colour range: entry 128 is 32896, or 127 x 257
            // = 32639 when inverted.
            EXPECT_EQ((**gray).ctTable[k].rgb.green, (inverted ? 255 - k : k) * 257);
        }
        DisposeHandle(reinterpret_cast<Handle>(gray));
    }
    // Depth 4 has no table here and gives null.
    EXPECT_EQ(UImage::CreateCTabHandle(4, 0), nullptr);
}

TEST(UImagePixels, PackedRgbAndOffscreenPixelsRoundTrip)
{
    // Three 4-byte pixels fill 12 of the 16 bytes in a row, leaving 4 that must keep their 0xEE.
    const UInt32 w = 3, h = 2, rowBytes = 16;
    std::vector<UInt8> raw(w * h * 3), xrgb(rowBytes * h, 0xEE), back(w * h * 3);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = UInt8(i * 11);
    UImage::RawDataToXRGB(w, h, rowBytes, raw.data(), xrgb.data());
    EXPECT_EQ(xrgb[0], 0);
    EXPECT_EQ(xrgb[1], raw[0]);
    // The last colour byte of pixel 1 in row 1, which is packed pixel 3 + 1 = 4: raw[14] = 154.
    EXPECT_EQ(xrgb[rowBytes + 4 + 3], raw[3 * 4 + 2]);
    EXPECT_EQ(xrgb[12], 0xEE);  // past the row's pixels
    UImage::XRGBToRawData(w, h, rowBytes, xrgb.data(), back.data());
    EXPECT_EQ(back, raw);

    UInt8 px[4];
    const UInt8 gray[1] = {77}, rgb[3] = {1, 2, 3};
    // The last argument is the number of source samples: one is repeated into the three colours,
    // three are copied in order, and the leading byte is set to 0.
    CopyPixel_(px, gray, 1);
    EXPECT_EQ((std::vector<UInt8>(px, px + 4)), (std::vector<UInt8>{0, 77, 77, 77}));
    CopyPixel_(px, rgb, 3);
    EXPECT_EQ((std::vector<UInt8>(px, px + 4)), (std::vector<UInt8>{0, 1, 2, 3}));
}

TEST(UImageOffscreens, MadeCopiedAndKeptWhileTheBoundsHold)
{
    // A Rect lists top, left, bottom, right, so this is 5 wide and 4 high.
    const Rect bounds{0, 0, 4, 5};
    std::unique_ptr<LGWorld> world(UImage::CreateOffscreen(bounds, 32, nullptr, nullptr));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetPixelDepth(), 32);
    PixMapHandle pm = world->GetPixMap();
    // The pixels must stay locked while their address is in use.
    ASSERT_TRUE(LockPixels(pm));
    std::vector<UInt8> raw(5 * 4 * 3);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = UInt8(200 - i);
    UImage::RawDataToXRGB(raw.data(), pm);
    UnlockPixels(pm);

    std::unique_ptr<LGWorld> copy(UImage::CreateOffscreen(*world));
    ASSERT_NE(copy, nullptr);
    std::vector<UInt8> back(raw.size());
    ASSERT_TRUE(LockPixels(copy->GetPixMap()));
    UImage::XRGBToRawData(copy->GetPixMap(), back.data());
    UnlockPixels(copy->GetPixMap());
    EXPECT_EQ(back, raw);

    // With equal bounds the same world comes back, still owned by the unique_ptr.
    LGWorld* kept = UImage::UpdateOffscreen(world.get(), bounds, nullptr);
    EXPECT_EQ(kept, world.get());
    const Rect other{0, 0, 10, 10};
    // Other bounds make the call delete the world it was given, so ownership is released first;
    // otherwise the unique_ptr would delete it again.
    LGWorld* fresh = UImage::UpdateOffscreen(world.release(), other, nullptr);  // the old one goes
    ASSERT_NE(fresh, nullptr);
    Rect got;
    fresh->GetBounds(got);
    EXPECT_TRUE(EqualRect(&got, &other));
    delete fresh;
}

} // namespace
