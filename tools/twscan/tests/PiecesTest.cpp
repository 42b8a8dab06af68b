/*
 * Calls three separate helpers directly, with no source open: the copy of a strip's pixels into a
 * wider row, the reading of a capability container into text, and the check of a picture's
 * description. Sound input goes first and has to pass. The containers and the description are then
 * spoiled one field at a time, so a refusal points to that field.
 */
#include "Capabilities.h"
#include "StripAssembly.h"
#include "Transfer.h"

#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace twscan;

TEST(TwscanPieces, OneBitStripsLandAtAnyColumn)
{
    // A strip 5 pixels wide (10110) copied at columns 0, 3 and 6 of a 16-pixel row of ones
    // and of zeros: only its own bits change.
    const uint8_t strip[1] = {0b10110000};
    // Column 6 splits the strip over two bytes, bits 6 and 7 then 8 to 10. Column 11 is the last
    // that fits: 11 + 5 = 16.
    for (uint32_t x : {0u, 3u, 6u, 11u}) {
        // Over zeros a stray set bit shows, over ones a stray cleared bit. The strip's own zeros
        // show only over ones, where merely OR-ing the strip in would fail.
        for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
            uint8_t row[2] = {fill, fill};
            CopyRowPiece(strip, row, x, 5, 1);
            for (uint32_t i = 0; i < 16; ++i) {
                const bool bit = row[i / 8] & (0x80 >> (i % 8));
                const bool expected = (i >= x && i < x + 5) ? bool(strip[0] & (0x80 >> (i - x)))
                                                            : fill != 0;
                EXPECT_EQ(bit, expected) << "x " << x << " bit " << i;
            }
        }
    }
    uint8_t wide[12] = {};
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    // At 24 bits a pixel takes 3 bytes, so column 2 starts at byte 6 and two pixels fill 6 bytes.
    CopyRowPiece(pixels, wide, 2, 2, 24);
    EXPECT_EQ(std::memcmp(wide + 6, pixels, 6), 0);
}

TEST(TwscanPieces, ContainersAreReadWithinTheirHandles)
{
    // A sound enumeration of three UINT16 items.
    Handle h = NewHandleClear(Size(offsetof(TW_ENUMERATION, ItemList) + 6));
    // Points into the handle's block, so the later edits through it are what ReadContainer sees.
    // Resizing the handle could leave it stale.
    auto* e = reinterpret_cast<TW_ENUMERATION*>(*h);
    e->ItemType = TWTY_UINT16;
    e->NumItems = 3;
    // Indexes count from 0, so 2 is the third item, TWPT_RGB.
    e->CurrentIndex = 2;
    e->DefaultIndex = 0;
    const TW_UINT16 items[3] = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
    std::memcpy(e->ItemList, items, sizeof items);
    ContainerText text = ReadContainer(ICAP_PIXELTYPE, TWON_ENUMERATION, h);
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.current, "TWPT_RGB");
    EXPECT_EQ(text.defaultValue, "TWPT_BW");
    EXPECT_EQ(text.allowed, "TWPT_BW, TWPT_GRAY, TWPT_RGB");

    // Claims more items than the handle holds, or an index past the list: no over-read.
    e->NumItems = 0x40000000;
    // At 2 bytes an item this claims 0x80000000 bytes, one more than a signed 32-bit size can
    // hold.
    text = ReadContainer(ICAP_PIXELTYPE, TWON_ENUMERATION, h);
    EXPECT_FALSE(text.ok);
    e->NumItems = 3;
    e->CurrentIndex = 7;
    text = ReadContainer(ICAP_PIXELTYPE, TWON_ENUMERATION, h);
    ASSERT_TRUE(text.ok);
    // A bad index spoils only the current value; the container as a whole still reads as ok.
    EXPECT_NE(text.current.find("out of range"), std::string::npos);
    // Read as the wrong container kind, or too short for it.
    EXPECT_FALSE(ReadContainer(ICAP_PIXELTYPE, TWON_RANGE, h).ok);
    EXPECT_FALSE(ReadContainer(ICAP_PIXELTYPE, 99, h).ok);
    DisposeHandle(h);

    Handle range = NewHandleClear(Size(sizeof(TW_RANGE)));
    auto* r = reinterpret_cast<TW_RANGE*>(*range);
    r->ItemType = TWTY_FIX32;
    // The range's slots are declared as TW_UINT32 whatever the item type, so the four bytes of the
    // TW_FIX32 are copied in unchanged.
    auto put = [](TW_UINT32& slot, double v) {
        const TW_FIX32 f = FloatToFix32(v);
        std::memcpy(&slot, &f, 4);
    };
    put(r->MinValue, 25);
    put(r->MaxValue, 9600);
    put(r->StepSize, 1);
    put(r->DefaultValue, 75);
    put(r->CurrentValue, 300.5);
    text = ReadContainer(ICAP_XRESOLUTION, TWON_RANGE, range);
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.current, "300.5");
    EXPECT_EQ(text.allowed, "25..9600 step 1");
    DisposeHandle(range);

    EXPECT_FALSE(ReadContainer(ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr).ok);
}

TEST(TwscanPieces, ImageInfoTheClientCannotWriteIsRefused)
{
    TW_IMAGEINFO info{};
    info.ImageWidth = 10;
    info.ImageLength = 10;
    info.SamplesPerPixel = 3;
    info.BitsPerSample[0] = info.BitsPerSample[1] = info.BitsPerSample[2] = 8;
    info.BitsPerPixel = 24;
    info.PixelType = TWPT_RGB;
    EXPECT_NO_THROW(CheckImageInfo(info));
    TW_IMAGEINFO bad = info;
    // Three samples of 8 bits make 24, so 32 contradicts the samples.
    bad.BitsPerPixel = 32;
    EXPECT_THROW(CheckImageInfo(bad), TwainError);
    bad = info;
    // TWAIN uses -1 for a length not known in advance.
    bad.ImageLength = -1;
    EXPECT_THROW(CheckImageInfo(bad), TwainError);
    bad = info;
    bad.Compression = 5;
    EXPECT_THROW(CheckImageInfo(bad), TwainError);
    bad = info;
    // One row would take 0x7FFFFFFF * 3 bytes, about 6.4 GB, more than 32 bits can count.
    bad.ImageWidth = bad.ImageLength = 0x7FFFFFFF;
    EXPECT_THROW(CheckImageInfo(bad), TwainError);
}
