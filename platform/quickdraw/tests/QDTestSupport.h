// Test helpers: an offscreen world made current for one test, and its pixels read straight
// from memory (not through the library's pixel code).
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qdt {

// An offscreen world is created and made current for the life of a World object, so plain drawing
// calls land in it, and its pixels can then be read as RGB8 values or colour indexes. Coordinates
// are those of the world's bounds, which need not start at zero. MatchesEverywhere compares a
// 32-bit world with a colour function, and the small rectangle and colour builders keep test code
// short.
struct RGB8 {
    uint8_t r, g, b;
    bool operator==(const RGB8&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const RGB8& c)
{
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
constexpr RGB8 kWhite{255, 255, 255};
constexpr RGB8 kBlack{0, 0, 0};

class World {
public:
    // Explicit bounds override width and height; bounds whose right and bottom are both 0 count as
    // not given. A failed NewGWorld is reported but doesn't stop the test, so m_world may stay
    // null.
    World(int width, int height, int depth = 32, CTabHandle table = nullptr, Rect bounds = {})
    {
        if (bounds.right == 0 && bounds.bottom == 0) bounds = Rect{0, 0, SInt16(height), SInt16(width)};
        GetGWorld(&m_savedPort, &m_savedDevice);
        OSErr err = NewGWorld(&m_world, SInt16(depth), &bounds, table, nullptr, 0);
        EXPECT_EQ(err, noErr);
        if (m_world) SetGWorld(m_world, nullptr);
    }
    ~World()
    {
        // The saved port comes back before the disposal, so the current port never refers to a
        // freed world. Nested worlds must therefore end in reverse order of creation.
        SetGWorld(m_savedPort, m_savedDevice);
        if (m_world) DisposeGWorld(m_world);
    }
    // A copy would dispose of the same world twice.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GWorldPtr get() const { return m_world; }
    const BitMap* bits() const { return GetPortBitMapForCopyBits(m_world); }
    PixMap& map() const { return **GetGWorldPixMap(m_world); }
    uint8_t* row(int y) const
    {
        // The mask strips the flag bits from rowBytes. With a top of -20, row -20 is the first in
        // memory.
        return reinterpret_cast<uint8_t*>(map().baseAddr) + (y - map().bounds.top) * (map().rowBytes & 0x3FFF);
    }
    // 32-bit worlds: X R G B bytes.
    RGB8 at(int x, int y) const
    {
        const uint8_t* p = row(y) + (x - map().bounds.left) * 4;
        return {p[1], p[2], p[3]};
    }
    void set(int x, int y, RGB8 c) const
    {
        uint8_t* p = row(y) + (x - map().bounds.left) * 4;
        p[0] = 0; p[1] = c.r; p[2] = c.g; p[3] = c.b;
    }
    // Index of a pixel of an indexed world.
    unsigned index(int x, int y) const
    {
        int depth = map().pixelSize, col = x - map().bounds.left;
        int bit = col * depth;
        // Pixels are packed from the high bits down. At depth 4, column 3 starts at bit 12: byte
        // 1, shift 8 - 4 - 4 = 0, mask 15, which is the low half of that byte.
        return (row(y)[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
    int width() const { return map().bounds.right - map().bounds.left; }
    int height() const { return map().bounds.bottom - map().bounds.top; }

private:
    GWorldPtr m_world = nullptr;
    CGrafPtr m_savedPort = nullptr;
    GDHandle m_savedDevice = nullptr;
};

// Every pixel against an expected colour function; reports the first few differences.
template <typename F>
::testing::AssertionResult MatchesEverywhere(const World& w, F expected, int* differing = nullptr)
{
    int bad = 0;
    std::string first;
    const Rect& b = w.map().bounds;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            RGB8 want = expected(x, y), got = w.at(x, y);
            if (!(want == got)) {
                // Only five differences are spelled out, but the count goes on to the end.
                if (bad < 5) {
                    std::ostringstream os;
                    os << " (" << x << "," << y << ") want " << want << " got " << got;
                    first += os.str();
                }
                ++bad;
            }
        }
    if (differing) *differing = bad;
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << first;
}

inline Rect R(int left, int top, int right, int bottom)
{
    // Rect stores top before left, while callers give left, top, right, bottom.
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

inline RGBColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    // Multiplying by 257 repeats the byte in both halves: 10 becomes 0x0A0A and 255 becomes
    // 0xFFFF, so the high byte is the original value.
    return RGBColor{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)};
}

}  // namespace qdt
