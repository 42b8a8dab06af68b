// Offscreen worlds, the grey and black-and-white colour tables, and the conversions between
// packed RGB and the offscreen's 32-bit pixels (a pad byte, then R, G, B).
#include "framework/image/UImage.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes and renews offscreen worlds, builds grey colour tables for depths 1 and 8, and moves
// pixels between packed RGB and pixmap rows. View gathers a pixmap's address, size and stride, and
// the copying and converting code walks rows by that stride, not by the width. The pixels must
// stay locked while a view is in use: the world copy locks them itself, the PixMapHandle
// converters leave it to their caller. Worlds and tables made here belong to the caller.
struct PixMapView {
    UInt8* base;
    UInt32 width, height, rowBytes;
};

PixMapView View(PixMapHandle pm)
{
    Rect bounds;
    GetPixBounds(pm, &bounds);
    // Reversed bounds give a size of 0, not a huge unsigned number: right 10 less left 30 is -20,
    // which max turns into 0.
    return {reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), UInt32(std::max(0, bounds.right - bounds.left)),
            UInt32(std::max(0, bounds.bottom - bounds.top)), UInt32(GetPixRowBytes(pm)) & kRowBytesMask};
}

CTabHandle NewTable(int entries, SInt32 seed)
{
    // ColorTable already holds one ColorSpec, so 256 entries need room for 255 more; ctSize
    // likewise takes the last index, 255.
    Handle h = NewHandleClear(SInt32(sizeof(ColorTable) + (entries - 1) * sizeof(ColorSpec)));
    if (!h)
        return nullptr;
    CTabHandle table = reinterpret_cast<CTabHandle>(h);
    (**table).ctSeed = seed;
    (**table).ctFlags = SInt16(0x8000);
    (**table).ctSize = SInt16(entries - 1);
    return table;
}

void SetGray(ColorSpec& spec, SInt16 index, UInt16 level)
{
    spec.value = index;
    spec.rgb = RGBColor{level, level, level};
}

} // namespace

// Temporary memory is tried first. If that throws, the world is built again with no flags, and a
// second failure reaches the caller as an exception, not as null.
LGWorld* UImage::CreateOffscreen(const Rect& bounds, SInt16 depth, CTabHandle table, RGBColor* background)
{
    try {
        return new LGWorld(bounds, depth, useTempMem, table, nullptr, background);
    } catch (...) {
        return new LGWorld(bounds, depth, 0, table, nullptr, background);
    }
}

LGWorld* UImage::CreateOffscreen(const LGWorld& world)
{
    Rect bounds;
    world.GetBounds(bounds);
    LGWorld* copy = CreateOffscreen(bounds, world.GetPixelDepth(), nullptr, nullptr);
    PixMapHandle from = world.GetPixMap(), to = copy->GetPixMap();
    const Boolean fromLocked = LockPixels(from), toLocked = LockPixels(to);
    if (fromLocked && toLocked) {
        const PixMapView a = View(from), b = View(to);
        // The strides may differ, so a row copies the shorter length while each side advances by
        // its own stride.
        const size_t row = std::min(a.rowBytes, b.rowBytes);
        for (UInt32 y = 0; y < std::min(a.height, b.height); ++y)
            std::memcpy(b.base + size_t(y) * b.rowBytes, a.base + size_t(y) * a.rowBytes, row);
    }
    if (fromLocked)
        UnlockPixels(from);
    if (toLocked)
        UnlockPixels(to);
    return copy;
}

// A world whose four edges already match comes back with its pixels kept and background not
// applied. Otherwise the old one is deleted first, so the caller must replace its pointer with the
// result, even when that is null.
LGWorld* UImage::UpdateOffscreen(LGWorld* world, const Rect& bounds, RGBColor* background)
{
    if (world) {
        Rect current;
        world->GetBounds(current);
        if (EqualRect(&current, &bounds))
            return world;
        delete world;
    }
    try {
        return CreateOffscreen(bounds, 32, nullptr, background);
    } catch (...) {
        return nullptr;
    }
}

CTabHandle UImage::CreateCTabHandle(SInt16 depth, SInt16 inverted)
{
    if (depth == 1) {
        CTabHandle table = NewTable(2, 1);
        if (table) {
            const bool swap = inverted == 1;
            SetGray((**table).ctTable[0], 0, swap ? 0xFFFF : 0);
            SetGray((**table).ctTable[1], 1, swap ? 0 : 0xFFFF);
        }
        return table;
    }
    if (depth == 8) {
        CTabHandle table = NewTable(256, GetCTSeed());
        // Times 257 repeats the byte in both halves of the level: 128 gives 32896 and 255 gives
        // 65535.
        if (table)
            for (int k = 0; k < 256; ++k)
                SetGray((**table).ctTable[k], SInt16(k), UInt16((inverted == 1 ? 255 - k : k) * 257));
        return table;
    }
    return nullptr;
}

void UImage::XRGBToRawData(UInt32 width, UInt32 height, UInt32 rowBytes, const UInt8* xrgb, UInt8* raw)
{
    for (UInt32 y = 0; y < height; ++y) {
        const UInt8* in = xrgb + size_t(y) * rowBytes;
        // Packed rows have no padding: at width 100, row 2 starts at byte 600.
        UInt8* out = raw + size_t(y) * width * 3;
        for (UInt32 x = 0; x < width; ++x)
            std::memcpy(out + 3 * size_t(x), in + 4 * size_t(x) + 1, 3);
    }
}

void UImage::XRGBToRawData(PixMapHandle pixMap, UInt8* raw)
{
    const PixMapView v = View(pixMap);
    XRGBToRawData(v.width, v.height, v.rowBytes, v.base, raw);
}

void UImage::RawDataToXRGB(UInt32 width, UInt32 height, UInt32 rowBytes, const UInt8* raw, UInt8* xrgb)
{
    for (UInt32 y = 0; y < height; ++y) {
        const UInt8* in = raw + size_t(y) * width * 3;
        UInt8* out = xrgb + size_t(y) * rowBytes;
        for (UInt32 x = 0; x < width; ++x) {
            out[4 * size_t(x)] = 0;
            std::memcpy(out + 4 * size_t(x) + 1, in + 3 * size_t(x), 3);
        }
    }
}

void UImage::RawDataToXRGB(const UInt8* raw, PixMapHandle pixMap)
{
    const PixMapView v = View(pixMap);
    RawDataToXRGB(v.width, v.height, v.rowBytes, raw, v.base);
}

// Channels the source lacks are filled from its first one, so a one-channel grey of 90 becomes 0,
// 90, 90, 90.
void CopyPixel_(UInt8* dst, const UInt8* src, UInt8 channels)
{
    dst[0] = 0;
    for (int c = 0; c < 3; ++c)
        dst[1 + c] = src[c < channels ? c : 0];
}
