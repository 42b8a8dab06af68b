// Colour icons in memory: decoded from the resource bytes once, drawn through CopyMask.
#include "platform/quickdraw/ColorIconFormat.h"
#include "platform/quickdraw/QDColorIcons.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDInternal.h"

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#endif
#include "platform/core/MacMemory.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace {

// A static inside a function is built on first use, so the lock is ready even when called during
// another file's static initialization. It guards the set in Live.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}
// Handles that Make has finished and DisposeCIcon has not yet taken back. Hold Lock for each
// access.
std::set<CIconHandle>& Live()
{
    static std::set<CIconHandle> live;
    return live;
}

// The mask and black-and-white rows start here and run on past the declared member, so allocations
// are sized from this offset.
constexpr size_t kMaskOffset = offsetof(CIcon, iconMaskData);

// The pointers inside the record, set again before each use (handles may move).
void SetPointers(CIcon& icon)
{
    icon.iconPMap.baseAddr = icon.iconData ? *icon.iconData : nullptr;
    icon.iconMask.baseAddr = reinterpret_cast<Ptr>(icon.iconMaskData);
    // The black-and-white rows directly follow the mask rows. Bounds start at 0, so bottom is the
    // height: 4-byte mask rows and a height of 32 put them at byte 128.
    icon.iconBMap.baseAddr = icon.iconBMap.rowBytes
                                 ? reinterpret_cast<Ptr>(icon.iconMaskData) +
                                       size_t(icon.iconMask.rowBytes) * size_t(icon.iconMask.bounds.bottom)
                                 : nullptr;
}

// Builds the icon from three handles: the record with its bit images, the pixels and the colour
// table. If one allocation fails, the others are released and null is returned. The image must
// have at least one colour, as Decode ensures.
CIconHandle Make(const cicn::Image& img)
{
    const Rect bounds{0, 0, SInt16(img.height), SInt16(img.width)};
    const size_t bitBytes = img.mask.size() + img.bw.size();
    Handle h = NewHandleClear(Size(kMaskOffset + bitBytes));
    Handle pixels = NewHandle(Size(img.pixels.size()));
    Handle table = NewHandleClear(Size(sizeof(ColorTable) + sizeof(ColorSpec) * (img.colours.size() - 1)));
    if (!h || !pixels || !table) {
        if (h)
            DisposeHandle(h);
        if (pixels)
            DisposeHandle(pixels);
        if (table)
            DisposeHandle(table);
        qd::SetError(cNoMemErr);
        return nullptr;
    }
    // Handles are dereferenced only after all three allocations, because allocating can move
    // blocks.
    std::memcpy(*pixels, img.pixels.data(), img.pixels.size());
    auto* ct = reinterpret_cast<ColorTable*>(*table);
    // Transfer copies raw indexes between maps of equal depth whose table seeds match, so the
    // icon's table needs a seed of its own.
    ct->ctSeed = qd::NextSeed();
    ct->ctFlags = SInt16(img.deviceTable ? 0x8000 : 0);
    ct->ctSize = SInt16(img.colours.size() - 1);
    for (size_t i = 0; i < img.colours.size(); ++i)
        ct->ctTable[i] = img.colours[i];

    auto& icon = *reinterpret_cast<CIcon*>(*h);
    PixMap& pm = icon.iconPMap;
    // The map is later passed as a BitMap pointer; this flag is what marks it as a PixMap.
    pm.rowBytes = SInt16(kPixMapFlag | img.pixelRowBytes);
    pm.bounds = bounds;
    pm.hRes = pm.vRes = 0x00480000;
    pm.pixelType = 0;
    pm.pixelSize = SInt16(img.depth);
    pm.cmpCount = 1;
    pm.cmpSize = SInt16(img.depth);
    pm.pmTable = reinterpret_cast<CTabHandle>(table);
    icon.iconMask.rowBytes = SInt16(img.maskRowBytes);
    icon.iconMask.bounds = bounds;
    icon.iconBMap.rowBytes = SInt16(img.bwRowBytes);
    icon.iconBMap.bounds = bounds;
    icon.iconData = pixels;
    auto* bits = reinterpret_cast<UInt8*>(icon.iconMaskData);
    std::memcpy(bits, img.mask.data(), img.mask.size());
    if (!img.bw.empty())
        std::memcpy(bits + img.mask.size(), img.bw.data(), img.bw.size());
    SetPointers(icon);
    auto result = reinterpret_cast<CIconHandle>(h);
    // The handle is registered last, so IsValidCIcon cannot report an icon that is still being
    // filled.
    std::lock_guard<std::mutex> guard(Lock());
    Live().insert(result);
    return result;
}

}  // namespace

// The handle is looked up but not followed, so the question can also be asked about a disposed
// icon.
Boolean IsValidCIcon(CIconHandle theIcon)
{
    std::lock_guard<std::mutex> guard(Lock());
    return theIcon && Live().count(theIcon) != 0;
}

CIconHandle NewCIconFromData(const void* data, Size size)
{
    cicn::Image img;
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (size <= 0 || !cicn::Decode(static_cast<const uint8_t*>(data), size_t(size), img)) {
        qd::SetError(cicnDataErr);
        return nullptr;
    }
    CIconHandle icon = Make(img);
    // Success alone clears the error, so the memory error set by Make reaches the caller.
    if (icon)
        qd::SetError(noErr);
    return icon;
}

CIconHandle GetCIcon(SInt16 iconID)
{
#if VELMORA_QUICKDRAW_HAVE_RESOURCES
    Handle h = GetResource(FourCC("cicn"), iconID);
    if (!h || !*h)
        return nullptr;
    // The icon is its own copy: the resource can go.
    HLock(h);
    CIconHandle icon = NewCIconFromData(*h, GetHandleSize(h));
    HUnlock(h);
    return icon;
#else
    (void)iconID;
    return nullptr;
#endif
}

void DisposeCIcon(CIconHandle theIcon)
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Erasing is both the test and the claim: if two calls pass the same handle, just one goes
        // on to free it.
        if (!theIcon || !Live().erase(theIcon))
            return;
    }
    CIcon& icon = **theIcon;
    if (icon.iconData)
        DisposeHandle(icon.iconData);
    if (icon.iconPMap.pmTable)
        DisposeHandle(reinterpret_cast<Handle>(icon.iconPMap.pmTable));
    // The record goes last, because the other two handles are read from it. The mask and
    // black-and-white rows lie in the same block and go with it.
    DisposeHandle(reinterpret_cast<Handle>(theIcon));
}

void PlotCIcon(const Rect* theRect, CIconHandle theIcon)
{
    if (!theRect || !IsValidCIcon(theIcon))
        return;
    CIcon& icon = **theIcon;
    SetPointers(icon);
    GrafPtr port = qd::ThePort();
    const BitMap* dst = GetPortBitMapForCopyBits(port);
    // Pixels are copied as they are: the port's colours must not tint them.
    RGBColor fore, back;
    // The port's colours are saved here and put back after the copy. Black on white is also what
    // Transfer requires before it will copy raw pixel values.
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    const Rect bounds = icon.iconPMap.bounds;
    // Pixels and mask share one source rectangle, so they stay aligned when theRect stretches the
    // icon.
    CopyMask(reinterpret_cast<const BitMap*>(&icon.iconPMap), &icon.iconMask, dst, &bounds, &bounds, theRect);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

namespace qd {
// Gives four bytes per pixel, red, green, blue, alpha, from the top row down. When it returns
// false the outputs are left as they were.
bool ColorIconRGBA(CIconHandle theIcon, int& outWidth, int& outHeight, std::vector<UInt8>& outRGBA)
{
    if (!IsValidCIcon(theIcon))
        return false;
    CIcon& icon = **theIcon;
    SetPointers(icon);
    PixelAccess pixels(reinterpret_cast<const BitMap*>(&icon.iconPMap));
    PixelAccess mask(&icon.iconMask);
    if (!pixels.Valid() || !mask.Valid())
        return false;
    // Make places the bounds at 0, 0, so right and bottom are the width and height.
    outWidth = icon.iconPMap.bounds.right;
    outHeight = icon.iconPMap.bounds.bottom;
    outRGBA.assign(size_t(outWidth) * size_t(outHeight) * 4, 0);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x) {
            UInt8* px = &outRGBA[(size_t(y) * size_t(outWidth) + size_t(x)) * 4];
            const Rgb16 c = pixels.Get(x, y);
            // The high byte of each 16-bit component is kept: 0xAAAA becomes 0xAA.
            px[0] = UInt8(c.r >> 8);
            px[1] = UInt8(c.g >> 8);
            px[2] = UInt8(c.b >> 8);
            // A set mask bit reads as black.
            px[3] = mask.Get(x, y).r == 0 ? 255 : 0;
        }
    return true;
}
}  // namespace qd
