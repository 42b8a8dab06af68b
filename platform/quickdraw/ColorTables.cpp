// Colour tables: the standard ones by depth, seeds, and index/colour conversion on the device.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDInternal.h"

#include <mutex>

namespace qd {

namespace {

// An id with no standard table gives an empty list, which NewStandardTable turns into null. Each
// list runs from white at index 0 to black at the last index.
std::vector<Rgb16> StandardColors(int id)
{
    std::vector<Rgb16> c;
    auto grey = [](unsigned v) { return Rgb16{uint16_t(v), uint16_t(v), uint16_t(v)}; };
    switch (id) {
    case 1: c = {grey(0xFFFF), grey(0)}; break;
    case 2: c = {grey(0xFFFF), grey(0xAAAA), grey(0x5555), grey(0)}; break;
    case 4:
        c = {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFC00, 0xF37D, 0x052F}, {0xFFFF, 0x648A, 0x028C},
             {0xDD6B, 0x08C2, 0x06A2}, {0xF2D7, 0x0856, 0x84EC}, {0x46E3, 0x0000, 0xA53E},
             {0x0000, 0x0000, 0xD400}, {0x0241, 0xAB54, 0xEAFF}, {0x1F21, 0xB793, 0x1431},
             {0x0000, 0x64AF, 0x11B0}, {0x5600, 0x2C9D, 0x0524}, {0x90D7, 0x7160, 0x3A34},
             {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0x4000, 0x4000, 0x4000},
             {0x0000, 0x0000, 0x0000}};
        break;
    case 8: {
        // The six-level colour cube from white down (without black), then ramps of red,
        // green, blue and grey in the levels between the cube's, then black.
        static const unsigned cube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
        // Blue changes fastest, so a cube colour sits at r * 36 + g * 6 + b. The cube gives 215
        // entries without black; four ramps of 10 and the final black bring the total to 256.
        // Multiplying by 257 repeats the byte: 0xCC becomes 0xCCCC.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    if (!(r == 5 && g == 5 && b == 5))
                        c.push_back({uint16_t(cube[r] * 257), uint16_t(cube[g] * 257),
                                     uint16_t(cube[b] * 257)});
        static const unsigned ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        for (unsigned v : ramp) c.push_back({uint16_t(v * 257), 0, 0});
        for (unsigned v : ramp) c.push_back({0, uint16_t(v * 257), 0});
        for (unsigned v : ramp) c.push_back({0, 0, uint16_t(v * 257)});
        for (unsigned v : ramp) c.push_back(grey(v * 257));
        c.push_back(grey(0));
        break;
    }
    case 33: case 34: case 36: case 40: {
        // Ids 33 to 40 are 32 plus the depth. Id 34 gives four greys: 0xFFFF, 0xAAAA, 0x5555 and
        // 0. Multiplying before dividing makes the last one land exactly on 0.
        int n = 1 << (id - 32);
        for (int i = 0; i < n; ++i)
            c.push_back(grey(0xFFFF - unsigned(i) * 0xFFFF / unsigned(n - 1)));
        break;
    }
    default: break;
    }
    return c;
}

}  // namespace

// The first seed handed out is 1025, above the ids that standard tables use as seeds, so a new or
// changed table does not pass for a standard one.
SInt32 NextSeed()
{
    static std::mutex lock;
    static SInt32 seed = 1024;
    std::lock_guard<std::mutex> guard(lock);
    return ++seed;
}

// The caller owns the handle. Null means an unknown id or a failed allocation.
CTabHandle NewStandardTable(SInt16 id)
{
    std::vector<Rgb16> colors = StandardColors(id);
    if (colors.empty())
        return nullptr;
    Size size = Size(offsetof(ColorTable, ctTable) + colors.size() * sizeof(ColorSpec));
    CTabHandle ct = reinterpret_cast<CTabHandle>(NewHandleClear(size));
    if (!ct)
        return nullptr;
    (**ct).ctSeed = id;  // standard tables keep their id as seed
    (**ct).ctFlags = SInt16(0x8000);
    (**ct).ctSize = SInt16(colors.size() - 1);
    // Each value equals its position, so looking an entry up by value or by index gives the same
    // colour.
    for (size_t i = 0; i < colors.size(); ++i)
        (**ct).ctTable[i] = ColorSpec{SInt16(i), ToRGBColor(colors[i])};
    return ct;
}

// The tables are built once, shared by all callers and kept, so they must not be disposed of or
// changed. Depths such as 3 or 5 have an empty slot and give null.
const ColorTable* DefaultTable(int depth)
{
    static CTabHandle tables[9] = {};
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the tables are complete.
    std::call_once(once, [] {
        for (int d : {1, 2, 4, 8}) tables[d] = NewStandardTable(SInt16(d));
    });
    if (depth < 1 || depth > 8 || !tables[depth])
        return nullptr;
    return *tables[depth];
}

}  // namespace qd

// Each call makes a new table, which the caller releases with DisposeCTable. An unknown id and a
// failed allocation both report cResErr.
CTabHandle GetCTable(SInt16 ctID)
{
    CTabHandle ct = qd::NewStandardTable(ctID);
    qd::SetError(ct ? OSErr(noErr) : OSErr(cResErr));
    return ct;
}

void DisposeCTable(CTabHandle ct)
{
    if (ct)
        DisposeHandle(reinterpret_cast<Handle>(ct));
}

SInt32 GetCTSeed()
{
    return qd::NextSeed();
}

void CTabChanged(CTabHandle ct)
{
    // Call this after editing entries: with the old seed, Transfer could still take the table as
    // equal to another and copy indexes without converting the colours.
    if (ct && *ct)
        (**ct).ctSeed = qd::NextSeed();
}

// The answer depends on the current port's pixel map, so the same colour can give another index
// after a port change. A null colour gives 0.
SInt32 Color2Index(const RGBColor* color)
{
    GrafPtr port = qd::ThePort();
    qd::PixelAccess px(reinterpret_cast<const BitMap*>(*port->portPixMap));
    return color ? SInt32(px.FromRgb(qd::ToRgb16(*color))) : 0;
}

void Index2Color(SInt32 index, RGBColor* color)
{
    GrafPtr port = qd::ThePort();
    qd::PixelAccess px(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (color)
        *color = qd::ToRGBColor(px.ToRgb(uint32_t(index)));
}
