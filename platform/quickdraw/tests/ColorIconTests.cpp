// Colour icons: the 'cicn' byte format read back field by field, damaged data refused, icons
// drawn through their masks; buffered ports; the device loop.
#include "QDTestSupport.h"

#include "platform/quickdraw/ColorIconFormat.h"

#include <functional>

using namespace qdt;

namespace {

// A 3 x 2 icon: red, green, blue over yellow, a hole, yellow.
struct Sample {
    std::vector<uint8_t> indexes{1, 2, 3, 4, 0, 4};
    std::vector<RGBColor> colours{Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255),
                                  Rgb(255, 255, 0)};
    std::vector<uint8_t> mask{1, 1, 1, 1, 0, 1};
    std::vector<uint8_t> bw{1, 0, 1, 0, 0, 0};
    std::vector<uint8_t> Bytes() const { return cicn::Encode8(3, 2, indexes, colours, mask, bw); }
};

void PutBE16(std::vector<uint8_t>& b, size_t at, int v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

TEST(ColorIconFormat, WhatIsWrittenReadsBack)
{
    const Sample s;
    const std::vector<uint8_t> bytes = s.Bytes();
    cicn::Image img;
    ASSERT_TRUE(cicn::Decode(bytes.data(), bytes.size(), img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.depth, 8);
    EXPECT_EQ(img.maskRowBytes, 2);
    ASSERT_EQ(img.colours.size(), 5u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const size_t i = size_t(y * 3 + x);
            EXPECT_EQ(cicn::IndexAt(img, x, y), s.indexes[i]);
            EXPECT_EQ(cicn::MaskAt(img, x, y), s.mask[i] != 0);
        }
    EXPECT_EQ(cicn::ColourOf(img, 3).blue, 0xFFFF);
    EXPECT_EQ(cicn::ColourOf(img, 200).red, 0);  // not in the table: black
    EXPECT_EQ(img.bw[0], 0xA0);                  // rows of bits, most significant first
}

TEST(ColorIconFormat, DamagedDataIsRefused)
{
    const std::vector<uint8_t> good = Sample().Bytes();
    cicn::Image img;
    // Every shorter prefix lacks something.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(cicn::Decode(good.data(), n, img)) << n;
    // Offsets: pixel map row bytes 4, bounds 6..13, pixel type 30, size 32, components 34;
    // mask row bytes 54 and bounds 56..63; colour table size after 82 + mask and b/w rows + 6.
    struct Change {
        const char* what;
        size_t at;
        int value;
    };
    const Change changes[] = {
        {"pixel rows too short", 4, 0x8000 | 2},
        {"empty bounds", 10, 0},
        {"upside-down bounds", 6, 5},
        {"huge bounds", 12, 0x7FFF},
        {"direct pixels", 30, 16},
        {"depth 3", 32, 3},
        {"depth 32", 32, 32},
        {"two components", 34, 2},
        {"mask rows too short", 54, 0},
        {"mask of another size", 62, 9},
        {"colour table past the end", 82 + 4 + 4 + 6, 300},
        {"negative colour table size", 82 + 4 + 4 + 6, 0xFFFE},
    };
    for (const Change& c : changes) {
        std::vector<uint8_t> bad = good;
        PutBE16(bad, c.at, c.value);
        EXPECT_FALSE(cicn::Decode(bad.data(), bad.size(), img)) << c.what;
    }
    EXPECT_FALSE(cicn::Decode(nullptr, 0, img));
    EXPECT_EQ(NewCIconFromData(good.data(), 40), nullptr);
    EXPECT_EQ(QDError(), cicnDataErr);
}

TEST(ColorIconFormat, FourBitIconsWithADeviceTable)
{
    // Built by hand: 2 x 1 pixels of 4 bits, indexes 1 and 2 of a table kept in index order.
    std::vector<uint8_t> b = Sample().Bytes();
    cicn::Image eight;
    ASSERT_TRUE(cicn::Decode(b.data(), b.size(), eight));
    std::vector<uint8_t> four;
    auto be16 = [&](int v) { four.push_back(uint8_t(v >> 8)); four.push_back(uint8_t(v)); };
    auto be32 = [&](uint32_t v) { be16(int(v >> 16)); be16(int(v & 0xFFFF)); };
    be32(0); be16(0x8000 | 2); be16(0); be16(0); be16(1); be16(2);  // pixel map, bounds 1 x 2
    be16(0); be16(0); be32(0); be32(0x480000); be32(0x480000);
    be16(0); be16(4); be16(1); be16(4); be32(0); be32(0); be32(0);
    for (int i = 0; i < 2; ++i) { be32(0); be16(2); be16(0); be16(0); be16(1); be16(2); }  // mask, bw
    be32(0);
    be16(0xC000); be16(0x4000);  // mask rows, black-and-white rows
    be32(0); be16(int16_t(0x8000)); be16(2);  // device table, three entries, values ignored
    for (int i = 0; i < 3; ++i) { be16(99); be16(i == 1 ? 0xFFFF : 0); be16(i == 2 ? 0xFFFF : 0); be16(0); }
    four.push_back(0x12);
    four.push_back(0x00);
    cicn::Image img;
    ASSERT_TRUE(cicn::Decode(four.data(), four.size(), img));
    EXPECT_EQ(img.depth, 4);
    EXPECT_EQ(cicn::IndexAt(img, 0, 0), 1u);
    EXPECT_EQ(cicn::IndexAt(img, 1, 0), 2u);
    EXPECT_EQ(cicn::ColourOf(img, 1).red, 0xFFFF);
    EXPECT_EQ(cicn::ColourOf(img, 2).green, 0xFFFF);
}

TEST(ColorIcons, PlotCIconDrawsThroughTheMaskStretchedToTheRectangle)
{
    const std::vector<uint8_t> bytes = Sample().Bytes();
    CIconHandle icon = NewCIconFromData(bytes.data(), Size(bytes.size()));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(IsValidCIcon(icon));
    EXPECT_EQ((**icon).iconPMap.bounds.right, 3);

    World w(10, 8);
    RGBColor grey = Rgb(100, 100, 100);
    RGBForeColor(&grey);
    Rect all = R(0, 0, 10, 8);
    PaintRect(&all);
    const Rect to = R(2, 2, 8, 6);  // twice the icon's size
    PlotCIcon(&to, icon);
    const RGB8 pixel[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 0}, {100, 100, 100}, {255, 255, 0}}};
    EXPECT_TRUE(MatchesEverywhere(w, [&](int x, int y) {
        if (x < 2 || x >= 8 || y < 2 || y >= 6)
            return RGB8{100, 100, 100};
        return pixel[(y - 2) / 2][(x - 2) / 2];
    }));
    int width = 0, height = 0;
    std::vector<UInt8> rgba;
    ASSERT_TRUE(qd::ColorIconRGBA(icon, width, height, rgba));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(rgba[4 * 4 + 3], 0);  // the hole
    EXPECT_EQ(rgba[3], 255);

    DisposeCIcon(icon);
    EXPECT_FALSE(IsValidCIcon(icon));
    PlotCIcon(&to, icon);  // a disposed icon draws nothing
    DisposeCIcon(icon);
}

TEST(Ports, OnlyWindowPortsAreBuffered)
{
    World w(4, 4);
    EXPECT_FALSE(QDIsPortBuffered(w.get()));
    CGrafPtr port = CreateNewPort();
    EXPECT_TRUE(QDIsPortBuffered(port));
    DisposePort(port);
    EXPECT_FALSE(QDIsPortBuffered(nullptr));
}

struct LoopCall {
    SInt16 depth;
    Rect clip;
};

void RecordLoop(SInt16 depth, SInt16, GDHandle, URefCon data)
{
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect r;
    GetRegionBounds(clip, &r);
    DisposeRgn(clip);
    reinterpret_cast<std::vector<LoopCall>*>(data)->push_back(LoopCall{depth, r});
}

TEST(Devices, TheDeviceLoopCallsOncePerScreenTheRegionMeets)
{
    World w(4000, 20);  // wider than the screen
    std::vector<LoopCall> calls;
    RgnHandle rgn = NewRgn();
    Rect r = R(10, 5, 3000, 15);
    RectRgn(rgn, &r);
    DeviceLoop(rgn, RecordLoop, URefCon(&calls), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].depth, 32);
    Rect screen = (**GetMainDevice()).gdRect;
    EXPECT_EQ(calls[0].clip.right, screen.right);  // narrowed to the screen's part
    EXPECT_EQ(calls[0].clip.left, 10);

    calls.clear();
    r = R(3500, 0, 3900, 10);  // beyond the screen
    RectRgn(rgn, &r);
    DeviceLoop(rgn, RecordLoop, URefCon(&calls), 0);
    EXPECT_TRUE(calls.empty());
    DeviceLoop(rgn, RecordLoop, URefCon(&calls), allDevices);
    EXPECT_EQ(calls.size(), 1u);
    DisposeRgn(rgn);
}

}  // namespace
