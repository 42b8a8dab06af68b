/*
 * Paints small shapes in a chosen colour by using pieces of one shared offscreen picture as masks.
 * Initialize must succeed before a piece is drawn or turned into a region, because both throw
 * while the offscreen is missing; Terminate frees it, and Initialize may then load it again. The
 * place table links a part number to its rectangle in the offscreen, and the drawing calls take
 * their sizes from it. RotateBits uses none of this and works on two pixel maps the caller
 * supplies.
 */
#include "framework/ui/toolkit/ULVDrawingUtils.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/resources/MacResources.h"

#include <vector>

std::unique_ptr<LGWorld> ULVDrawingUtils::sTabsParts;

// Each row is width, height, left, top, and the rows follow the order of ETabsParts, so a new part
// must be added at the same position in both. Row 2, kTabShadowRight, is 14 wide and 20 high,
// starting at x 24, y 0.
const STabsPartPlace ULVDrawingUtils::sPartsPlace[kTabsPartsCount] = {
    {12, 20, 0, 0},  {12, 20, 12, 0}, {14, 20, 24, 0}, {20, 12, 38, 0}, {20, 12, 58, 0},
    {20, 14, 38, 12}, {20, 14, 58, 12}, {6, 6, 0, 20},  {6, 6, 6, 20},   {6, 6, 0, 26},
    {6, 6, 6, 26},   {6, 6, 12, 20},  {8, 6, 18, 20},  {6, 8, 12, 26},  {8, 8, 18, 26},
};

namespace {

// The address of a 32-bit pixel at (x, y) counted from the pixel map's top-left.
UInt8* PixelAt(PixMapHandle inPixMap, SInt32 inX, SInt32 inY)
{
    // Four bytes per pixel are assumed and nothing is range-checked here, so callers test x and y
    // first.
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(inPixMap)) + inY * GetPixRowBytes(inPixMap) + inX * 4;
}

// Keeps a pixel map's pixels locked for a scope.
class StPixelsLocker {
public:
    // The state is read before the body locks the pixels, so the destructor puts back what was
    // there; pixels that were already locked stay locked.
    explicit StPixelsLocker(PixMapHandle inPixMap) : m_pixMap(inPixMap), m_state(GetPixelsState(inPixMap))
    {
        LockPixels(m_pixMap);
    }
    ~StPixelsLocker() { SetPixelsState(m_pixMap, m_state); }
    StPixelsLocker(const StPixelsLocker&) = delete;
    StPixelsLocker& operator=(const StPixelsLocker&) = delete;

private:
    PixMapHandle m_pixMap;
    GWorldFlags m_state;
};

SInt32 Width(const Rect& r) { return r.right - r.left; }
SInt32 Height(const Rect& r) { return r.bottom - r.top; }

}  // namespace

void ULVDrawingUtils::Initialize()
{
    if (sTabsParts)
        return;
    PicHandle picture = GetPicture(kTabsPartsPictID);
    if (!picture) {
        const OSErr err = ResError();
        // ResError can report noErr for a resource that was simply not found, so resNotFound
        // stands in and the throw carries a real error.
        Throw_(err != noErr ? err : OSErr(resNotFound));
    }
    Rect bounds{};
    QDGetPictureBounds(picture, &bounds);
    auto world = std::make_unique<LGWorld>(bounds, 32);
    if (world->BeginDrawing()) {
        DrawPicture(picture, &bounds);
        world->EndDrawing();
    }
    // Stored last: a throw above leaves sTabsParts empty, and Initialize can be called again.
    sTabsParts = std::move(world);
}

void ULVDrawingUtils::Terminate() { sTabsParts.reset(); }

void ULVDrawingUtils::GetPartsRect(ETabsParts inPart, Rect& outRect)
{
    // The part indexes the table directly, so it must be from 0 to kTabsPartsCount - 1.
    const STabsPartPlace& place = sPartsPlace[inPart];
    outRect.left = SInt16(place.left);
    outRect.top = SInt16(place.top);
    outRect.right = SInt16(place.left + place.width);
    outRect.bottom = SInt16(place.top + place.height);
}

RgnHandle ULVDrawingUtils::BuildPartsMask(ETabsParts inPart)
{
    ThrowIfNil_(sTabsParts.get());
    RgnHandle region = NewRgn();
    if (!region) {
        const OSErr err = MemError();
        Throw_(err != noErr ? err : OSErr(memFullErr));
    }
    Rect r{};
    GetPartsRect(inPart, r);
    const SInt32 width = Width(r), height = Height(r);
    // A bitmap row must take an even number of bytes, so the width is rounded up to whole 16-bit
    // words: 20 pixels give 35 / 16 = 2 words, 4 bytes; 6 pixels give 2 bytes.
    const SInt16 rowBytes = SInt16(((width + 15) / 16) * 2);
    std::vector<UInt8> bits(size_t(rowBytes) * size_t(height), 0);

    PixMapHandle parts = sTabsParts->GetPixMap();
    StPixelsLocker locker(parts);
    Rect partsBounds{};
    sTabsParts->GetBounds(partsBounds);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            const SInt32 px = r.left + x, py = r.top + y;
            if (px >= Width(partsBounds) || py >= Height(partsBounds))
                continue;  // a picture smaller than the table: nothing there
            const UInt8* p = PixelAt(parts, px, py);
            // Byte 0 is not a colour component and is ignored. Greys are left out, so the region
            // has hard edges where DrawParts blends. Bits run from the high end: x = 10 sets 0x20
            // in byte 1 of the row.
            if (p[1] == 0 && p[2] == 0 && p[3] == 0)
                bits[size_t(y) * rowBytes + size_t(x / 8)] |= UInt8(0x80 >> (x % 8));
        }
    // The bitmap borrows the vector's memory, so bits must live until BitMapToRegion returns.
    BitMap mask{reinterpret_cast<Ptr>(bits.data()), rowBytes, Rect{0, 0, SInt16(height), SInt16(width)}};
    if (const OSErr err = BitMapToRegion(region, &mask); err != noErr) {
        // Nothing else owns the region yet, so it is disposed before the throw.
        DisposeRgn(region);
        Throw_(err);
    }
    return region;
}

void ULVDrawingUtils::DrawParts(ETabsParts inPart, const RGBColor& inColor, const BitMap* inDestBits,
                                const Rect& inDestRect, SInt16 inMode, RgnHandle inClip)
{
    ThrowIfNil_(sTabsParts.get());
    // Normalize sets black on white, because QuickDraw's copy calls tint the result with any other
    // fore and back colours; savedState restores the caller's colours on leaving.
    StColorPenState savedState;
    StColorPenState::Normalize();
    Rect r{};
    GetPartsRect(inPart, r);
    const Rect local{0, 0, SInt16(Height(r)), SInt16(Width(r))};
    std::unique_ptr<LGWorld> colour;
    try {
        // The colour source is an offscreen of the piece's size made with inColor. Temporary
        // memory is tried first; if that throws, the second attempt does without it, and its
        // failure reaches the caller.
        colour = std::make_unique<LGWorld>(local, 32, useTempMem, nullptr, nullptr, &inColor);
    } catch (const LException&) {
        colour = std::make_unique<LGWorld>(local, 32, 0, nullptr, nullptr, &inColor);
    }
    // Both pixel maps must stay put during the copy. The locks are declared after colour, so they
    // are released before it is destroyed.
    StPixelsLocker colourLock(colour->GetPixMap());
    StPixelsLocker partsLock(sTabsParts->GetPixMap());
    CopyDeepMask(GetPortBitMapForCopyBits(colour->GetMacGWorld()),
                 GetPortBitMapForCopyBits(sTabsParts->GetMacGWorld()), inDestBits, &local, &r, &inDestRect, inMode,
                 inClip);
}

void ULVDrawingUtils::DrawPartsWithShadow(ETabsParts inPart, ETabsParts inShadow, const RGBColor& inColor,
                                          const BitMap* inDestBits, const Rect& inDestRect, SInt16 inMode)
{
    StColorPenState savedState;
    StColorPenState::Normalize();
    Rect shadow = inDestRect;
    // With a right edge of 100 and a bottom of 50, a 14 by 20 shadow starts at left 86, top 30.
    shadow.left = SInt16(shadow.right - PartWidth(inShadow));
    shadow.top = SInt16(shadow.bottom - PartHeight(inShadow));
    const RGBColor black{0, 0, 0};
    // The shadow goes first so that the piece covers it where they overlap.
    DrawParts(inShadow, black, inDestBits, shadow, inMode, nullptr);
    Rect piece = inDestRect;
    piece.right = SInt16(piece.left + PartWidth(inPart));
    piece.bottom = SInt16(piece.top + PartHeight(inPart));
    DrawParts(inPart, inColor, inDestBits, piece, inMode, nullptr);
}

// Both maps must hold 32-bit pixels, and the caller keeps them locked, since no lock is taken
// here. The destination rectangle sets how much is copied; the source rectangle should have its
// width and height swapped.
void ULVDrawingUtils::RotateBits(PixMapHandle inSrc, PixMapHandle inDst, const Rect& inSrcRect, const Rect& inDstRect)
{
    if (!inSrc || !inDst || !*inSrc || !*inDst)
        return;
    const Rect srcBounds = (**inSrc).bounds, dstBounds = (**inDst).bounds;
    const SInt32 width = Width(inDstRect), height = Height(inDstRect);
    // Only what lies inside both pixel maps is copied.
    for (SInt32 y = 0; y < height; ++y) {
        // A destination row reads one source column, from the bottom up. For a source 3 wide and 2
        // high at the origin, destination (0, 0) takes source (0, 1) and destination (1, 0) takes
        // source (0, 0), so the top-left corner lands at the top right.
        const SInt32 sx = inSrcRect.left + y - srcBounds.left;
        const SInt32 dy = inDstRect.top + y - dstBounds.top;
        if (sx < 0 || sx >= Width(srcBounds) || dy < 0 || dy >= Height(dstBounds))
            continue;
        for (SInt32 x = 0; x < width; ++x) {
            const SInt32 sy = inSrcRect.bottom - 1 - x - srcBounds.top;
            const SInt32 dx = inDstRect.left + x - dstBounds.left;
            if (sy < 0 || sy >= Height(srcBounds) || dx < 0 || dx >= Width(dstBounds))
                continue;
            const UInt8* from = PixelAt(inSrc, sx, sy);
            UInt8* to = PixelAt(inDst, dx, dy);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = from[3];
        }
    }
}
